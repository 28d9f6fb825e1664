// Reading a document's file whole, for every reader of the simulated editor.
#pragma once

#include <cstddef>
#include <string>

namespace host::geom {

// Reads the whole file into bytes, refusing what is not a regular file (a device or a FIFO would
// be read without end or block forever) and anything larger than maxBytes, also a file that grows
// past it while it is read. Opened without blocking, so a FIFO is refused at once instead of
// waiting for a writer. False with a one-line reason that names the file.
bool ReadDocumentFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error);

}  // namespace host::geom
