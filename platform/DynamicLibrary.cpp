#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {
std::string LastDlError(const char* AFallback) {
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string(AFallback);
}
}  // namespace

ModuleHandle OpenLibrary(const std::string& AFileName, std::string& AError) {
  dlerror();
  // RTLD_NODELETE: closing drops our reference but leaves the code mapped. The FFmpeg libraries pull in
  // dozens of libraries (ICU, ALSA, codecs) that keep callbacks, thread-locals and allocations of their
  // own and are not safe to unmap while the process runs on.
  ModuleHandle handle = dlopen(AFileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) AError = LastDlError("cannot open shared object file");
  return handle;
}

void* FindExport(ModuleHandle AHandle, const char* AName, std::string& AError) {
  dlerror();
  void* address = dlsym(AHandle, AName);
  if (address == nullptr) AError = LastDlError("undefined symbol");
  return address;
}

void CloseLibrary(ModuleHandle AHandle) {
  if (AHandle != nullptr) dlclose(AHandle);
}

namespace {

// Reads ASize bytes at AOffset of the open file AFd into AData; false when the file is shorter.
bool ReadAt(int AFd, std::uint64_t AOffset, void* AData, std::size_t ASize) {
  auto* out = static_cast<char*>(AData);
  while (ASize > 0) {
    const ssize_t got = ::pread(AFd, out, ASize, static_cast<off_t>(AOffset));
    if (got <= 0) return false;
    out += got;
    AOffset += static_cast<std::uint64_t>(got);
    ASize -= static_cast<std::size_t>(got);
  }
  return true;
}

std::vector<std::string> ReadNeeded(int AFd) {
  std::vector<std::string> result;
  ElfW(Ehdr) header;
  if (!ReadAt(AFd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
    return result;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(AFd, header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr)))) return result;

  // The dynamic section, and the file offset of an address through the loaded segments.
  const ElfW(Phdr)* dynamic = nullptr;
  for (const ElfW(Phdr)& segment : segments)
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  if (dynamic == nullptr || dynamic->p_filesz < sizeof(ElfW(Dyn)) || dynamic->p_filesz > (1u << 20)) return result;
  auto fileOffset = [&segments](ElfW(Addr) AAddress, std::uint64_t& AOffset) {
    for (const ElfW(Phdr)& segment : segments) {
      if (segment.p_type == PT_LOAD && AAddress >= segment.p_vaddr && AAddress < segment.p_vaddr + segment.p_filesz) {
        AOffset = AAddress - segment.p_vaddr + segment.p_offset;
        return true;
      }
    }
    return false;
  };
  std::vector<ElfW(Dyn)> entries(dynamic->p_filesz / sizeof(ElfW(Dyn)));
  if (!ReadAt(AFd, dynamic->p_offset, entries.data(), entries.size() * sizeof(ElfW(Dyn)))) return result;

  ElfW(Addr) strtab = 0;
  std::uint64_t strsz = 0;
  for (const ElfW(Dyn)& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) strtab = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) strsz = entry.d_un.d_val;
  }
  std::uint64_t strOffset = 0;
  if (strtab == 0 || strsz == 0 || strsz > (16u << 20) || !fileOffset(strtab, strOffset)) return result;
  std::string strings(strsz, '\0');
  if (!ReadAt(AFd, strOffset, strings.data(), strings.size())) return result;
  for (const ElfW(Dyn)& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.size())
      result.emplace_back(strings.c_str() + entry.d_un.d_val);
  }
  return result;
}

}  // namespace

std::vector<std::string> NeededLibraries(const std::string& AFileName) {
  const int fd = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::string> result = ReadNeeded(fd);
  ::close(fd);
  return result;
}

}  // namespace platform
