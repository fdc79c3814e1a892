// Text that the author of the data vouches for: each type marks its text as
// safe for one kind of place in a page, so that the HTML mode writes it
// there as it is instead of escaping it. Text of one kind written in a place
// of another kind is escaped as plain text would be.
//
//   rt::Ptr<tmpl::Template> t = tmpl::New("page", tmpl::Mode::Html);
//   if (rt::error err = t->Parse("<p>{{.body}}</p><p>{{.text}}</p>")) ...
//   auto [out, err] = t->Execute(rt::AnyMap{{"body", tmpl::HTML{"<b>bold</b>"}}, {"text", "<b>"}});
//   // "<p><b>bold</b></p><p>&lt;b&gt;</p>"
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/typeof.h"

namespace tmpl {

// A fragment of HTML: markup, text and entities.
struct HTML : rt::Named<std::string> {
  YX_NAMED_TYPE("HTML", "html/template");
};
// Style sheet text: a rule, a declaration, a property value.
struct CSS : rt::Named<std::string> {
  YX_NAMED_TYPE("CSS", "html/template");
};
// An attribute name and value, as in `dir="ltr"`.
struct HTMLAttr : rt::Named<std::string> {
  YX_NAMED_TYPE("HTMLAttr", "html/template");
};
// A script expression.
struct JS : rt::Named<std::string> {
  YX_NAMED_TYPE("JS", "html/template");
};
// The characters of a script string literal between its quotes.
struct JSStr : rt::Named<std::string> {
  YX_NAMED_TYPE("JSStr", "html/template");
};
// A URL or a part of one.
struct URL : rt::Named<std::string> {
  YX_NAMED_TYPE("URL", "html/template");
};
// A srcset attribute value: image URLs with their sizes.
struct Srcset : rt::Named<std::string> {
  YX_NAMED_TYPE("Srcset", "html/template");
};

namespace html {

// What a text is known to be safe as; attribute names map to the kind their
// values are.
enum class ContentType { kPlain, kCSS, kHTML, kHTMLAttr, kJS, kJSStr, kURL, kSrcset, kUnsafe };

// The kind of value an attribute of this lower-case name holds.
ContentType AttrType(std::string_view name);

}  // namespace html
}  // namespace tmpl
