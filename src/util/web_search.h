// The address of a web search for a text, and the tray tip of a caption.
#pragma once

#include <QString>

namespace tavelo {

// "http://www.google.com/search?q=" + text + "&sitesearch=": blanks, "&" and "?" become "+",
// every other character outside the unreserved set (letters, digits, "-", ".", "_", "~") is
// percent-encoded as UTF-8, so "C++", "100%" or a hostile stream title searches for itself.
QString webSearchAddress(const QString& text);

// The tray icon's tip: the caption's first 63 characters.
QString trayTip(const QString& caption);

}  // namespace tavelo
