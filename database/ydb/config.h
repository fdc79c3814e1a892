// Configuration records of the database layer and the registry of groups.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/map.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace ydb {

inline constexpr const char* kPkgPath = "github.com/yondo/yx/database/ydb";

// The group used when none or an empty name is given.
inline constexpr std::string_view DefaultGroupName = "default";

// One node of a group: one server or database file.
struct ConfigNode {
  YX_RECORD(ConfigNode, kPkgPath);
  YX_FIELD(Host, R"(json:"host")", std::string);
  YX_FIELD(Port, R"(json:"port")", std::string);
  YX_FIELD(User, R"(json:"user")", std::string);
  YX_FIELD(Pass, R"(json:"pass")", std::string);
  YX_FIELD(Name, R"(json:"name")", std::string);
  YX_FIELD(Type, R"(json:"type")", std::string);
  YX_FIELD(Link, R"(json:"link")", std::string);
  YX_FIELD(Extra, R"(json:"extra")", std::string);
  YX_FIELD(Role, R"(json:"role")", std::string);
  YX_FIELD(Debug, R"(json:"debug")", bool);
  YX_FIELD(Prefix, R"(json:"prefix")", std::string);
  YX_FIELD(DryRun, R"(json:"dryRun")", bool);
  YX_FIELD(Weight, R"(json:"weight")", rt::Int);
  YX_FIELD(Charset, R"(json:"charset")", std::string);
  YX_FIELD(Protocol, R"(json:"protocol")", std::string);
  YX_FIELD(Timezone, R"(json:"timezone")", std::string);
  YX_FIELD(Namespace, R"(json:"namespace")", std::string);
  YX_FIELD(MaxIdleConnCount, R"(json:"maxIdle")", rt::Int);
  YX_FIELD(MaxOpenConnCount, R"(json:"maxOpen")", rt::Int);
  YX_FIELD(MaxConnLifeTime, R"(json:"maxLifeTime")", ytime::Duration);
  YX_FIELD(QueryTimeout, R"(json:"queryTimeout")", ytime::Duration);
  YX_FIELD(ExecTimeout, R"(json:"execTimeout")", ytime::Duration);
  YX_FIELD(TranTimeout, R"(json:"tranTimeout")", ytime::Duration);
  YX_FIELD(PrepareTimeout, R"(json:"prepareTimeout")", ytime::Duration);
  YX_FIELD(CreatedAt, R"(json:"createdAt")", std::string);
  YX_FIELD(UpdatedAt, R"(json:"updatedAt")", std::string);
  YX_FIELD(DeletedAt, R"(json:"deletedAt")", std::string);
  YX_FIELD(TimeMaintainDisabled, R"(json:"timeMaintainDisabled")", bool);

  friend bool operator==(const ConfigNode&, const ConfigNode&) = default;
};

// The nodes of one group, in order.
using ConfigGroup = rt::Slice<ConfigNode>;
// Groups by name.
using Config = rt::Map<std::string, ConfigGroup>;

// The JSON form of the node for logs: without "pass", and with the password
// part of Link left out (the form "user@rest").
std::string NodeLogText(const ConfigNode& node);
// The node written out with every field name and value for logs, as NodeLogText
// without the password.
std::string NodeLogDump(const ConfigNode& node);
// A link with the password between the user and the last "@" left out.
std::string MaskLinkPassword(std::string_view link);

// Stores the group, each node parsed; replaces an earlier group of the name.
void SetConfigGroup(std::string_view group, ConfigGroup nodes);
// Appends a parsed copy of the node to the group, which is created when absent.
void AddConfigNode(std::string_view group, const ConfigNode& node);
// The stored nodes of the group; empty when it is absent.
ConfigGroup GetConfig(std::string_view group);
// Whether any group is stored.
bool IsConfigured();

namespace detail {
// The link parse every node gets when it enters the registry.
void ParseConfigNode(ConfigNode& node);
void ParseConfigNodeLink(ConfigNode& node);
// Every field with its name and value: the key of the node's pool.
std::string NodeKey(const ConfigNode& node);
}  // namespace detail

}  // namespace ydb
