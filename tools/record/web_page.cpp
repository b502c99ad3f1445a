// The cast stands in a JSON script element that the page hands to the player; every "<" is
// written "\u003c" there (the same string in JSON), so no text of the cast can end the
// element or open a comment in it that hides its end.
#include "tools/record/web_page.h"

#if SFX_WEB_PLAYER
extern const char kWebPlayerScript[];
extern const char kWebPlayerStyle[];
#endif

namespace {

std::string Escaped(const std::string& text) {
  std::string html;
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

std::string InScriptElement(const std::string& cast) {
  // Every "<" of a cast stands inside a JSON string: the structure has none.
  std::string text;
  for (char c : cast) {
    if (c == '<')
      text += "\\u003c";
    else
      text += c;
  }
  return text;
}

}  // namespace

bool WebPlayerBundled() {
  return SFX_WEB_PLAYER != 0;
}

std::string WebPageOfCast(const std::string& cast, const std::string& title) {
#if SFX_WEB_PLAYER
  const char* script = kWebPlayerScript;
  const char* style = kWebPlayerStyle;
#else
  const char* script = "";
  const char* style = "";
#endif
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         Escaped(title) + "</title>\n<style>\n" + style +
         "\nbody { margin: 0; background: #000; }\n#player { max-width: 1000px; margin: auto; }\n"
         "</style>\n</head>\n<body>\n<div id=\"player\"></div>\n"
         "<script type=\"application/json\" id=\"cast\">" +
         InScriptElement(cast) + "</script>\n<script>\n" + script +
         "\n</script>\n<script>\n"
         "AsciinemaPlayer.create({data: document.getElementById(\"cast\").textContent},\n"
         "  document.getElementById(\"player\"), {autoPlay: true, preload: true, fit: "
         "\"width\"});\n"
         "</script>\n</body>\n</html>\n";
}
