#include "Platform/MappedFile/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace platform {

MappedFile::MappedFile(const std::string& path) {
  // Only a regular file is mapped: a FIFO or a device is refused before it
  // is opened, and the open itself never waits for one put in its place.
  const auto notRegular = [&path](const struct stat& st) {
    return std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(),
                             path + ": not a regular file");
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), path);
  if (!S_ISREG(st.st_mode)) throw notRegular(st);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw notRegular(st);
  }
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ > 0) {
    mapping_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping_ == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      mapping_ = nullptr;
      throw std::system_error(error, std::generic_category(), path);
    }
    data_ = static_cast<const std::uint8_t*>(mapping_);
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (mapping_ != nullptr) ::munmap(mapping_, size_);
}

}  // namespace platform
