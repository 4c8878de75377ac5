#include "content/content_type.hpp"

#include <gtest/gtest.h>

namespace morvane::content {
namespace {

TEST(ContentType, RecognisesHtmlByItsOpeningTag) {
  struct Case {
    std::string_view content;
    bool html;
  };
  const Case cases[] = {
      {"<!DOCTYPE html>", true},
      {"<!doctype HTML >", true},
      {" \t\n\f\r<html>", true},
      {"<HTML lang=en>", true},
      {"<head>", true},
      {"<ScRiPt>", true},
      {"<iframe src=x>", true},
      {"<h1>", true},
      {"<div class=a>", true},
      {"<font>", true},
      {"<table>", true},
      {"<a href=x>", true},
      {"<style>", true},
      {"<title>", true},
      {"<b>", true},
      {"<body>", true},
      {"<br>", true},
      {"<p>", true},
      {"<!-- note -->", true},
      {"<!-->", true},
      {"<html", false},      // must be followed by ">" or a space
      {"<p\n", false},       // only a space counts
      {"<htmlx>", false},
      {"<abbr>", false},
      {"<h2>", false},
      {"<!--x", false},
      {"<!DOCTYPE htm>", false},
      {"\v<html>", false},   // vertical tab is not HTML whitespace
      {"x<html>", false},
      {"hello", false},
      {"", false},
      {"   ", false},
      {"\xEF\xBB\xBF<html>", false},
  };
  for (const auto& [content, html] : cases) EXPECT_EQ(looks_like_html(content), html) << content;
}

TEST(ContentType, NamesTypesByTheLastExtension) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  const Case cases[] = {
      {"a.bin", "application/octet-stream"},
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"dir/app.js", "text/javascript"},
      {"mod.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},
      {"logo.svg", "image/svg+xml"},
      {"notes.txt", "text/plain"},
      {"archive.tar.gz", "text/html"},
      {"data.json.bak", "text/html"},
      {"README", "text/html"},
      {"txt", "text/plain"},  // no "." at all: the whole path is looked up
      {"v1.2/file", "text/html"},
      {"LOGO.SVG", "text/html"},
      {"trailing.", "text/html"},
      {"", "text/html"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_from_path(path), type) << path;
}

TEST(ContentType, SvgPathsSkipSniffingAndHtmlContentBeatsTheExtension) {
  struct Case {
    std::string_view content;
    std::string_view path;
    std::string_view type;
  };
  const Case cases[] = {
      {"<!DOCTYPE html>", "logo.svg", "image/svg+xml"},
      {"<!DOCTYPE html>", "app.js", "text/html"},
      {"<!DOCTYPE html>", "notes.txt", "text/html"},
      {"console.log(1)", "app.js", "text/javascript"},
      {"plain", "notes.txt", "text/plain"},
      {"plain", "index.html", "text/html"},
      {"plain", "unknown.xyz", "text/html"},
  };
  for (const auto& [content, path, type] : cases) EXPECT_EQ(choose_content_type(content, path), type) << path;
}

}  // namespace
}  // namespace morvane::content
