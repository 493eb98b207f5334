#pragma once

namespace vpx {

void reader_attach(int fd);
void reset_reader();

} // namespace vpx
