// What a span holds, shared by its handles.
#pragma once

#include <algorithm>

#include "internal/rt/format.h"
#include "net/ytrace/trace.h"

namespace ytrace::detail {

struct SpanState {
  // Guards the fields that change after the start. Tracer::Start fills context, provider and
  // recording before any handle is passed on, and Span reads those three without taking the lock.
  std::mutex mu;
  std::string name;
  SpanKind kind = SpanKind::Internal;
  SpanContext context;
  SpanContext parent;
  std::vector<Attribute> attributes;
  std::vector<Event> events;
  StatusCode status = StatusCode::Unset;
  std::string status_description;
  ytime::StdTime start;
  ytime::StdTime end;
  bool ended = false;
  bool recording = false;
  rt::Ptr<TracerProvider> provider;
  std::string scope_name;
  std::string scope_version;
};

}  // namespace ytrace::detail
