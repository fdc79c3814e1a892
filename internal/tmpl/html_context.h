// The context an HTML template's text leaves the output in: which part of
// the page (text, a tag, an attribute value, script, style, a URL, ...)
// the next byte written lands in. The escaping pass walks each template
// with it and picks the escapers of every action from it.
#pragma once

#include <memory>
#include <string>

namespace tmpl {
struct Node;
}  // namespace tmpl

namespace tmpl::html {

enum class State {
  kText,          // HTML text
  kTag,           // inside a tag, before an attribute name
  kAttrName,      // inside an attribute name
  kAfterName,     // after an attribute name, before any "="
  kBeforeValue,   // after "=", before the value
  kHTMLCmt,       // inside an HTML comment
  kRCDATA,        // text of a textarea or title element
  kAttr,          // a plain attribute value
  kURL,           // a URL attribute value
  kSrcset,        // a srcset attribute value
  kJS,            // script outside strings, regexps and comments
  kJSDqStr,       // a JS string in double quotes
  kJSSqStr,       // a JS string in single quotes
  kJSBqStr,       // a JS template literal
  kJSRegexp,      // a JS regular expression literal
  kJSBlockCmt,    // a JS block comment
  kJSLineCmt,     // a JS line comment
  kCSS,           // style outside strings, URLs and comments
  kCSSDqStr,      // a CSS string in double quotes
  kCSSSqStr,      // a CSS string in single quotes
  kCSSDqURL,      // a CSS url("...")
  kCSSSqURL,      // a CSS url('...')
  kCSSURL,        // a CSS url(...) without quotes
  kCSSBlockCmt,   // a CSS block comment
  kCSSLineCmt,    // a CSS line comment
  kError,         // an error: the template cannot be escaped
  kDead,          // after {{break}} or {{continue}}: not reached
};

// What ends the attribute value the context is in.
enum class Delim { kNone, kDoubleQuote, kSingleQuote, kSpaceOrTagEnd };

// Where in a URL the context is.
enum class UrlPart {
  kNone,        // at the start: the scheme may still follow
  kPreQuery,    // in the scheme, authority or path
  kQueryOrFrag, // in the query or the fragment
  kUnknown,     // branches joined in different parts
};

// Whether a "/" in script starts a regexp or is a division.
enum class JsCtx { kRegexp, kDivOp, kUnknown };

// The kind of attribute whose value the context is in.
enum class Attr { kNone, kScript, kScriptType, kStyle, kURL, kSrcset };

// The element whose special content (raw text) the context is in.
enum class Element { kNone, kScript, kStyle, kTextarea, kTitle };

// The kinds of escaping failure, as html/template numbers them.
enum class ErrorCode {
  kOK,
  kAmbigContext,
  kBadHTML,
  kBranchEnd,
  kEndContext,
  kNoSuchTemplate,
  kOutputContext,
  kPartialCharset,
  kPartialEscape,
  kRangeLoopReentry,
  kSlashAmbig,
  kPredefinedEscaper,
  kJSTemplate,
};

// Why a template cannot be escaped. The location is "NAME:LINE:COL" of the
// action at fault, or empty when only the template's name is known.
struct Error {
  ErrorCode code = ErrorCode::kOK;
  std::string location;
  std::string name;
  int line = 0;
  std::string description;

  // "html/template:LOCATION: DESCRIPTION" and the shorter forms.
  std::string Text() const;
};

struct Context {
  State state = State::kText;
  Delim delim = Delim::kNone;
  UrlPart url_part = UrlPart::kNone;
  JsCtx js_ctx = JsCtx::kRegexp;
  Attr attr = Attr::kNone;
  Element element = Element::kNone;
  // Shared by the copies of a context, as the escaping pass amends an
  // error on its way out of loops.
  std::shared_ptr<Error> err;
  // The {{break}} or {{continue}} a loop's context was taken at.
  const Node* node = nullptr;

  static Context Failed(ErrorCode code, std::string description);

  // Equal in every part but the error.
  bool Same(const Context& o) const {
    return state == o.state && delim == o.delim && url_part == o.url_part && js_ctx == o.js_ctx &&
           attr == o.attr && element == o.element;
  }

  // "{stateURL delimDoubleQuote urlPartNone jsCtxRegexp attrURL elementNone <nil>}"
  std::string String() const;
  // The name of the copy of template `name` escaped for this context: the
  // name itself in HTML text, else the name with the context spelled out.
  std::string Mangle(const std::string& name) const;
};

const char* StateName(State s);

bool IsComment(State s);
bool IsInTag(State s);

// The context an action in c writes in: an action right after a tag
// name writes an attribute name, after "=" an unquoted value.
Context Nudge(Context c);

}  // namespace tmpl::html
