// The `gen dao` generator: reads the tables of one or more databases and
// writes, per table, a data-access index file (once), an internal
// data-access file, a data-object file and an entity file.
//
//   // yx gen dao -l "sqlite:./test.db" -r sys_
//   CGenDaoInput in;
//   in.Link = "sqlite:./test.db";
//   in.RemovePrefix = "sys_";
//   auto [out, err] = CGenDao{}.Dao(ctx, in);
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "util/ymeta/ymeta.h"

namespace cmd {

// The Go type written for a database type, and the import it needs.
struct TypeMapping {
  YX_RECORD(TypeMapping, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_FIELD(Type, R"(brief:"custom attribute type name")", std::string);
  YX_FIELD(Import, R"(brief:"custom import for this type")", std::string);

  friend bool operator==(const TypeMapping&, const TypeMapping&) = default;
};
using TypeMappings = rt::Map<std::string, TypeMapping>;

struct CGenDaoInput {
  YX_RECORD(CGenDaoInput, "github.com/yondo/yx/cmd/yx/internal/cmd");
  YX_EMBED(
      Meta,
      R"(name:"dao" config:"{CGenDaoConfig}" usage:"{CGenDaoUsage}" brief:"{CGenDaoBrief}" eg:"{CGenDaoEg}" ad:"{CGenDaoAd}")",
      ::ymeta::Meta);
  YX_FIELD(Path, R"(name:"path" short:"p" brief:"{CGenDaoBriefPath}" d:"internal")", std::string);
  YX_FIELD(Link, R"(name:"link" short:"l" brief:"{CGenDaoBriefLink}")", std::string);
  YX_FIELD(Tables, R"(name:"tables" short:"t" brief:"{CGenDaoBriefTables}")", std::string);
  YX_FIELD(TablesEx, R"(name:"tablesEx" short:"x" brief:"{CGenDaoBriefTablesEx}")", std::string);
  YX_FIELD(Group, R"(name:"group" short:"g" brief:"{CGenDaoBriefGroup}" d:"default")", std::string);
  YX_FIELD(Prefix, R"(name:"prefix" short:"f" brief:"{CGenDaoBriefPrefix}")", std::string);
  YX_FIELD(RemovePrefix, R"(name:"removePrefix" short:"r" brief:"{CGenDaoBriefRemovePrefix}")", std::string);
  YX_FIELD(JsonCase, R"(name:"jsonCase" short:"j" brief:"{CGenDaoBriefJsonCase}" d:"CamelLower")", std::string);
  YX_FIELD(ImportPrefix, R"(name:"importPrefix" short:"i" brief:"{CGenDaoBriefImportPrefix}")", std::string);
  YX_FIELD(DaoPath, R"(name:"daoPath" short:"d" brief:"{CGenDaoBriefDaoPath}" d:"dao")", std::string);
  YX_FIELD(DoPath, R"(name:"doPath" short:"o" brief:"{CGenDaoBriefDoPath}" d:"model/do")", std::string);
  YX_FIELD(EntityPath, R"(name:"entityPath" short:"e" brief:"{CGenDaoBriefEntityPath}" d:"model/entity")",
           std::string);
  YX_FIELD(TplDaoIndexPath, R"(name:"tplDaoIndexPath" short:"t1" brief:"{CGenDaoBriefTplDaoIndexPath}")",
           std::string);
  YX_FIELD(TplDaoInternalPath, R"(name:"tplDaoInternalPath" short:"t2" brief:"{CGenDaoBriefTplDaoInternalPath}")",
           std::string);
  YX_FIELD(TplDaoDoPath, R"(name:"tplDaoDoPath" short:"t3" brief:"{CGenDaoBriefTplDaoDoPathPath}")", std::string);
  YX_FIELD(TplDaoEntityPath, R"(name:"tplDaoEntityPath" short:"t4" brief:"{CGenDaoBriefTplDaoEntityPath}")",
           std::string);
  YX_FIELD(StdTime, R"(name:"stdTime" short:"s" brief:"{CGenDaoBriefStdTime}" orphan:"true")", bool) = false;
  YX_FIELD(WithTime, R"(name:"withTime" short:"w" brief:"{CGenDaoBriefWithTime}" orphan:"true")", bool) = false;
  YX_FIELD(YJsonSupport, R"(name:"yJsonSupport" short:"n" brief:"{CGenDaoBriefYJsonSupport}" orphan:"true")",
           bool) = false;
  YX_FIELD(OverwriteDao, R"(name:"overwriteDao" short:"v" brief:"{CGenDaoBriefOverwriteDao}" orphan:"true")",
           bool) = false;
  YX_FIELD(DescriptionTag, R"(name:"descriptionTag" short:"c" brief:"{CGenDaoBriefDescriptionTag}" orphan:"true")",
           bool) = false;
  YX_FIELD(NoJsonTag, R"(name:"noJsonTag" short:"k" brief:"{CGenDaoBriefNoJsonTag}" orphan:"true")", bool) = false;
  YX_FIELD(NoModelComment, R"(name:"noModelComment" short:"m" brief:"{CGenDaoBriefNoModelComment}" orphan:"true")",
           bool) = false;
  YX_FIELD(Clear, R"(name:"clear" short:"a" brief:"{CGenDaoBriefClear}" orphan:"true")", bool) = false;
  YX_FIELD(TypeMapping, R"(name:"typeMapping" short:"y" brief:"{CGenDaoBriefTypeMapping}" orphan:"true")",
           TypeMappings);
};
struct CGenDaoOutput {
  YX_RECORD(CGenDaoOutput, "github.com/yondo/yx/cmd/yx/internal/cmd");
};

struct CGenDao {
  YX_RECORD(CGenDao, "github.com/yondo/yx/cmd/yx/internal/cmd");

  // One run per element of the configuration list at "yxcli.gen.dao", or
  // one run on the input; "done!" after the last. Failures end the process.
  rt::Result<rt::Ptr<CGenDaoOutput>> Dao(const rt::Context& ctx, CGenDaoInput in);
  YX_METHOD(Dao);
};

// Registers the help texts of `gen dao`.
void RegisterGenDaoTexts();

}  // namespace cmd
