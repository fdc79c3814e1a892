// The framework's start step for tracing, and the writes it makes to the
// process-wide provider and propagator.
#pragma once

#include <memory>

#include "net/ytrace/propagation.h"
#include "net/ytrace/trace.h"

namespace ytrace::detail {

// Installs the framework's provider and, unless one was installed, its
// propagator. Runs once, before the globals are first read or written.
void Start();

void InstallTracerProvider(rt::Ptr<TracerProvider> provider);
// Installs propagator when the process-wide one names no fields.
void InstallDefaultPropagatorIfNone(std::shared_ptr<TextMapPropagator> propagator);

}  // namespace ytrace::detail
