// The runtime layer: Go's types, values, records, errors, panics and
// formatting as the whole framework uses them.
//
//   struct User {
//     YX_RECORD(User, "example.com/app/model");
//     YX_FIELD(Name, R"(json:"name")", std::string);
//     void Rename(const std::string& to) { Name = to; }
//     YX_METHOD(Rename);
//   };
//
//   rt::Any held = rt::New<User>();                       // interface{} holding a *model.User
//   rt::Value user = rt::Value::Of(held).Elem();          // reflect.Value, addressable
//   user.FieldByName("Name").SetString("ann");
//   (void)user.MethodByName("Rename").Call({rt::Value::Of("bea")});
//   std::string text = rt::Sprintf("%T %+v", held, held);  // "*model.User &{Name:bea}"
//   if (rt::error err = rt::NewError("boom")) rt::Throw(err);  // Go's panic(err)
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/rt/kind.h"
#include "internal/rt/map.h"
#include "internal/rt/map_order.h"
#include "internal/rt/panic.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "internal/rt/type.h"
#include "internal/rt/typeof.h"
#include "internal/rt/value.h"
