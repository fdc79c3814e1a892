/*
 * Spells contexts and errors out as text, names the copies of a template by context, builds failed
 * contexts, and moves a context to the place where an action writes. The enum spellings serve both
 * the readable form of a context and the names of template copies, so changing one changes both.
 * The functions share no mutable state, but copies of a failed context share one Error.
 */
#include "internal/tmpl/html_context.h"

#include <utility>

namespace tmpl::html {
namespace {

// In these name functions the switch has no default, so a compiler that warns about unhandled
// enumerators can point out a new one. The return after it covers values outside the enum.
const char* DelimName(Delim d) {
  switch (d) {
    case Delim::kNone: return "delimNone";
    case Delim::kDoubleQuote: return "delimDoubleQuote";
    case Delim::kSingleQuote: return "delimSingleQuote";
    case Delim::kSpaceOrTagEnd: return "delimSpaceOrTagEnd";
  }
  return "delim?";
}

const char* UrlPartName(UrlPart u) {
  switch (u) {
    case UrlPart::kNone: return "urlPartNone";
    case UrlPart::kPreQuery: return "urlPartPreQuery";
    case UrlPart::kQueryOrFrag: return "urlPartQueryOrFrag";
    case UrlPart::kUnknown: return "urlPartUnknown";
  }
  return "urlPart?";
}

const char* JsCtxName(JsCtx j) {
  switch (j) {
    case JsCtx::kRegexp: return "jsCtxRegexp";
    case JsCtx::kDivOp: return "jsCtxDivOp";
    case JsCtx::kUnknown: return "jsCtxUnknown";
  }
  return "jsCtx?";
}

const char* AttrName(Attr a) {
  switch (a) {
    case Attr::kNone: return "attrNone";
    case Attr::kScript: return "attrScript";
    case Attr::kScriptType: return "attrScriptType";
    case Attr::kStyle: return "attrStyle";
    case Attr::kURL: return "attrURL";
    case Attr::kSrcset: return "attrSrcset";
  }
  return "attr?";
}

const char* ElementName(Element e) {
  switch (e) {
    case Element::kNone: return "elementNone";
    case Element::kScript: return "elementScript";
    case Element::kStyle: return "elementStyle";
    case Element::kTextarea: return "elementTextarea";
    case Element::kTitle: return "elementTitle";
  }
  return "element?";
}

}  // namespace

// Mangle puts this spelling into template names, so two states must not share one.
const char* StateName(State s) {
  switch (s) {
    case State::kText: return "stateText";
    case State::kTag: return "stateTag";
    case State::kAttrName: return "stateAttrName";
    case State::kAfterName: return "stateAfterName";
    case State::kBeforeValue: return "stateBeforeValue";
    case State::kHTMLCmt: return "stateHTMLCmt";
    case State::kRCDATA: return "stateRCDATA";
    case State::kAttr: return "stateAttr";
    case State::kURL: return "stateURL";
    case State::kSrcset: return "stateSrcset";
    case State::kJS: return "stateJS";
    case State::kJSDqStr: return "stateJSDqStr";
    case State::kJSSqStr: return "stateJSSqStr";
    case State::kJSBqStr: return "stateJSBqStr";
    case State::kJSRegexp: return "stateJSRegexp";
    case State::kJSBlockCmt: return "stateJSBlockCmt";
    case State::kJSLineCmt: return "stateJSLineCmt";
    case State::kCSS: return "stateCSS";
    case State::kCSSDqStr: return "stateCSSDqStr";
    case State::kCSSSqStr: return "stateCSSSqStr";
    case State::kCSSDqURL: return "stateCSSDqURL";
    case State::kCSSSqURL: return "stateCSSSqURL";
    case State::kCSSURL: return "stateCSSURL";
    case State::kCSSBlockCmt: return "stateCSSBlockCmt";
    case State::kCSSLineCmt: return "stateCSSLineCmt";
    case State::kError: return "stateError";
    case State::kDead: return "stateDead";
  }
  return "state?";
}

std::string Error::Text() const {
  if (!location.empty()) return "html/template:" + location + ": " + description;
  if (line != 0) return "html/template:" + name + ":" + std::to_string(line) + ": " + description;
  if (!name.empty()) return "html/template:" + name + ": " + description;
  return "html/template: " + description;
}

// Sets only the code and the description; the position stays empty, so Text gives its shortest
// form until someone fills it in. Doing so through one copy of the context shows in all of them.
Context Context::Failed(ErrorCode code, std::string description) {
  Context c;
  c.state = State::kError;
  c.err = std::make_shared<Error>();
  c.err->code = code;
  c.err->description = std::move(description);
  return c;
}

// Writes all six parts, defaults included, and then the error; node is left out.
std::string Context::String() const {
  std::string s = "{";
  s += StateName(state);
  s += ' ';
  s += DelimName(delim);
  s += ' ';
  s += UrlPartName(url_part);
  s += ' ';
  s += JsCtxName(js_ctx);
  s += ' ';
  s += AttrName(attr);
  s += ' ';
  s += ElementName(element);
  s += ' ';
  s += err ? err->Text() : "<nil>";
  s += '}';
  return s;
}

// Adds only the parts that differ from their defaults, in a fixed order, so contexts equal under
// Same give the same name. For "t" in a double-quoted URL attribute, with the state and attr both
// kURL, the result is "t$htmltemplate_stateURL_delimDoubleQuote_attrURL". The error and node don't
// enter the name.
std::string Context::Mangle(const std::string& name) const {
  // In text the other parts are not looked at.
  if (state == State::kText) return name;
  std::string s = name + "$htmltemplate_" + StateName(state);
  if (delim != Delim::kNone) s += std::string("_") + DelimName(delim);
  if (url_part != UrlPart::kNone) s += std::string("_") + UrlPartName(url_part);
  // JsCtx has no kNone; its default is kRegexp, so that is the value left unspoken.
  if (js_ctx != JsCtx::kRegexp) s += std::string("_") + JsCtxName(js_ctx);
  if (attr != Attr::kNone) s += std::string("_") + AttrName(attr);
  if (element != Element::kNone) s += std::string("_") + ElementName(element);
  return s;
}

bool IsComment(State s) {
  return s == State::kHTMLCmt || s == State::kJSBlockCmt || s == State::kJSLineCmt ||
         s == State::kCSSBlockCmt || s == State::kCSSLineCmt;
}

// Of the attribute value states only kAttr counts. A value in kURL, kSrcset, kJS or kCSS gives
// false, even though it stands inside a tag.
bool IsInTag(State s) {
  return s == State::kTag || s == State::kAttrName || s == State::kAfterName || s == State::kBeforeValue ||
         s == State::kAttr;
}

// Works on its own copy, so the caller's context keeps its state. A second call changes nothing
// more, as none of the resulting states is handled again.
Context Nudge(Context c) {
  // Indexed by the value of Attr, so the entries must follow the order of that enum, and a new
  // enumerator needs an entry here or the index runs past the end. kScriptType maps to kAttr, as
  // its value is plain text and not script.
  static constexpr State kAttrStart[] = {State::kAttr, State::kJS,  State::kAttr,
                                         State::kCSS,  State::kURL, State::kSrcset};
  switch (c.state) {
    case State::kTag:
      c.state = State::kAttrName;
      break;
    case State::kBeforeValue:
      c.state = kAttrStart[static_cast<int>(c.attr)];
      // No opening quote has been seen in this state, so the value ends at a space or the end of
      // the tag.
      c.delim = Delim::kSpaceOrTagEnd;
      // The state now carries the kind: after "href=", attr kURL becomes state kURL and attr
      // kNone.
      c.attr = Attr::kNone;
      break;
    case State::kAfterName:
      c.state = State::kAttrName;
      // The previous attribute ended without a value, so its kind must not carry over to the new
      // name.
      c.attr = Attr::kNone;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace tmpl::html
