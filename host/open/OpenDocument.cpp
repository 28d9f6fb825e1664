/*
 * Tells a file's format from its leading bytes and passes its path to the SVG, PDF or DXF reader.
 * FormatOfFile reads up to 4096 bytes and FormatOf classifies them; OpenDocument and DocumentPages
 * both start there. A format with no reader ends in a message from Unread.
 */
#include "OpenDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DxfImport.h"
#include "PdfImport.h"
#include "SvgImport.h"

namespace host {

namespace {

// substr stops at the end of s, so a head shorter than the prefix just compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The first line that holds more than white space, trimmed.
std::string_view FirstLine(std::string_view s, size_t& i) {
  while (i < s.size()) {
    size_t e = s.find('\n', i);
    if (e == std::string_view::npos) e = s.size();
    std::string_view line = s.substr(i, e - i);
    // After a last line without a newline this is one past the size, which the loop test
    // tolerates. For "\n 0\r\nSECTION" the first call skips the blank line and returns "0".
    i = e + 1;
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    if (!line.empty()) return line;
  }
  return {};
}

// ASCII DXF: pairs of lines, a group code and its value; a file opens with a section (code 0)
// or a comment (code 999).
bool LooksLikeDxf(std::string_view head) {
  size_t i = 0;
  const std::string_view code = FirstLine(head, i);
  if (code != "0" && code != "999") return false;
  // A first line of 0 or 999 could open any text, so a DXF keyword must also appear in the head.
  return head.find("SECTION") != std::string_view::npos || head.find("EOF") != std::string_view::npos;
}

std::string Unread(const std::string& path, DocumentFormat f) {
  switch (f) {
    case DocumentFormat::PostScript:
      return path + ": PostScript or EPS, which is not read; the formats read are " + kFormatsRead;
    case DocumentFormat::BinaryDxf:
      return path + ": a binary DXF, which is not read (save it as ASCII DXF); the formats read are " + kFormatsRead;
    case DocumentFormat::Empty: return path + ": an empty file; the formats read are " + kFormatsRead;
    default: return path + ": not a document in a format read; the formats read are " + kFormatsRead;
  }
}

}  // namespace

DocumentFormat FormatOf(std::string_view head) {
  if (head.empty()) return DocumentFormat::Empty;
  if (StartsWith(head, "\x1f\x8b")) return DocumentFormat::Svg;  // compressed SVG
  // Must come before the PostScript test: the PDF mark may stand anywhere in the first 1024 bytes,
  // so a head that starts with "%!PS" but holds "%PDF-" is a PDF.
  if (pdf::LooksLikePdf(head)) return DocumentFormat::Pdf;
  if (StartsWith(head, "%!PS") || StartsWith(head, "\xC5\xD0\xD3\xC6")) return DocumentFormat::PostScript;
  if (StartsWith(head, "AutoCAD Binary DXF")) return DocumentFormat::BinaryDxf;
  if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF")) return DocumentFormat::Svg;  // UTF-16 XML
  std::string_view s = head;
  // The UTF-8 byte order mark is not white space, so left in place it would hide the '<' or the
  // DXF group code behind it.
  if (StartsWith(s, "\xEF\xBB\xBF")) s.remove_prefix(3);
  size_t i = 0;
  while (i < s.size() && Blank(s[i])) ++i;
  // Any markup counts as SVG here; whether it really is one is left to the reader.
  if (i < s.size() && s[i] == '<') return DocumentFormat::Svg;
  if (LooksLikeDxf(s)) return DocumentFormat::Dxf;
  // Reached with i at the end when the head is only white space, or a byte order mark and nothing
  // else.
  if (i == s.size()) return DocumentFormat::Empty;
  return DocumentFormat::Unknown;
}

bool FormatOfFile(const std::string& path, DocumentFormat& format, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat can refuse
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": cannot be read (not a regular file)";
    return false;
  }
  char buf[4096];
  size_t have = 0;
  // One read may return fewer bytes than asked for, so it repeats until the buffer is full or the
  // file ends. An empty file leaves have at 0 and becomes Empty.
  while (have < sizeof buf) {
    const ssize_t got = ::read(fd, buf + have, sizeof buf - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The message is built before close, which may change errno.
      error = path + ": cannot be read (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  ::close(fd);
  format = FormatOf(std::string_view(buf, have));
  return true;
}

std::unique_ptr<Document> OpenDocument(const std::string& path, int page, std::string& error, bool onlyMeasured) {
  DocumentFormat f;
  if (!FormatOfFile(path, f, error)) return nullptr;
  // For a PDF the page number goes through unchecked, since only its reader knows how many pages
  // there are.
  if (f != DocumentFormat::Pdf && page != 1) {
    error = path + ": has one page only (--page " + std::to_string(page) + ")";
    return nullptr;
  }
  switch (f) {
    // onlyMeasured matters to the SVG reader alone; the other two load the same way either way.
    case DocumentFormat::Svg: return svg::LoadSvg(path, error, onlyMeasured ? svg::SvgUse::Measure : svg::SvgUse::Edit);
    case DocumentFormat::Pdf: return pdf::LoadPdf(path, page, error);
    case DocumentFormat::Dxf: return dxf::LoadDxf(path, error);
    default: error = Unread(path, f); return nullptr;
  }
}

int DocumentPages(const std::string& path, std::string& error) {
  DocumentFormat f;
  if (!FormatOfFile(path, f, error)) return -1;
  switch (f) {
    case DocumentFormat::Pdf: return pdf::CountPdfPages(path, error);
    case DocumentFormat::Svg:
    // Answered without parsing, so a broken SVG or DXF also reports 1 here and fails only when it
    // is opened.
    case DocumentFormat::Dxf: return 1;
    default: error = Unread(path, f); return -1;
  }
}

}  // namespace host
