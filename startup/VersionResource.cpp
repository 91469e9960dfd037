/*
 * Builds and reads a small version resource kept in a named section of a 64-bit ELF file.
 * ReadFileVersion opens the file with FileReader and finds the section with ElfSection. It then
 * walks the section's bytes in order with ResourceReader: magic, translation count, translations,
 * then string tables searched for the first translation's "FileVersion". OwnFileVersion checks the
 * given name with IsFullPath, falls back to the running program's own file, and can shorten the
 * result to two parts.
 */
#include "startup/VersionResource.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "text/CharsetConvert.h"
#include "text/FilePath.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

constexpr char kMagic[8] = {'L', 'M', 'Q', 'V', 'E', 'R', '1', '\0'};
constexpr const char* kSectionName = ".lumiq_version";
// A section larger than this is refused before any buffer is made for it.
constexpr std::uint64_t kMaxSection = 64 * 1024;

void PutU32(ByteSet& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(ByteSet& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// An open file, read at offsets with every read checked.
class FileReader final {
 public:
  explicit FileReader(const Text& path) : fd_(open(PathFromText(path).c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileReader() {
    if (fd_ >= 0) close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool Open() const { return fd_ >= 0; }
  // A short read, a read past the end, or a read on a file that failed to open all give false.
  bool Read(std::uint64_t offset, void* out, std::size_t size) const {
    return pread(fd_, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
};

// The bytes of the named section of a 64-bit ELF file, or nothing.
std::optional<ByteSet> ElfSection(const FileReader& file, const char* wanted) {
  Elf64_Ehdr header;
  // Refuses anything but a 64-bit ELF whose section headers have the expected size and whose
  // name-table index is in range.
  if (!file.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  auto sectionHeader = [&](unsigned index, Elf64_Shdr& out) {
    return file.Read(header.e_shoff + static_cast<std::uint64_t>(index) * sizeof(Elf64_Shdr), &out,
                     sizeof out);
  };
  Elf64_Shdr names;
  if (!sectionHeader(header.e_shstrndx, names)) return std::nullopt;
  const std::size_t wantedLength = std::strlen(wanted);
  for (unsigned index = 0; index < header.e_shnum; ++index) {
    Elf64_Shdr section;
    if (!sectionHeader(index, section)) return std::nullopt;
    char name[32] = {};
    // A name offset outside the name table, or a name too close to the file's end to read the
    // wanted length plus its NUL, only skips that section.
    if (section.sh_name >= names.sh_size ||
        !file.Read(names.sh_offset + section.sh_name, name, wantedLength + 1))
      continue;
    // Comparing the NUL as well keeps a longer name that starts with the wanted one from matching.
    if (std::memcmp(name, wanted, wantedLength + 1) != 0) continue;
    // The first section with the name decides. An empty, oversized or file-less section gives
    // nothing, and no later section is searched.
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > kMaxSection)
      return std::nullopt;
    ByteSet bytes(section.sh_size);
    if (!file.Read(section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

// Reads the resource's parts in order, every length checked against what is left.
class ResourceReader final {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit ResourceReader(const ByteSet& bytes) : bytes_(bytes) {}
  // Compares from the start of the bytes, so it is right only as the first call.
  bool Magic() { return Take(sizeof kMagic) && std::memcmp(bytes_.data(), kMagic, sizeof kMagic) == 0; }
  std::optional<std::uint32_t> U32() {
    if (!Take(4)) return std::nullopt;
    const std::uint8_t* p = bytes_.data() + at_ - 4;
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::optional<std::string> String() {
    const std::uint8_t* begin = bytes_.data() + at_;
    // At the end nothing is left to search, so no NUL is found and the read fails.
    const void* end = std::memchr(begin, 0, bytes_.size() - at_);
    if (!end) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(begin), static_cast<const std::uint8_t*>(end) - begin);
    at_ += text.size() + 1;
    return text;
  }

 private:
  bool Take(std::size_t size) {
    if (bytes_.size() - at_ < size) return false;
    at_ += size;
    return true;
  }
  const ByteSet& bytes_;
  std::size_t at_ = 0;
};

Text ErrorText(const char* utf8) { return Utf8ToGbk(utf8); }

}  // namespace

ByteSet MakeVersionResource(const Text& fileVersion, std::uint16_t language, std::uint16_t codePage) {
  ByteSet out(kMagic, kMagic + sizeof kMagic);
  PutU32(out, 1);
  for (std::uint16_t value : {language, codePage}) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  char name[9];
  std::snprintf(name, sizeof name, "%04X%04X", language, codePage);
  PutU32(out, 1);
  PutText(out, name);
  PutU32(out, 1);
  PutText(out, "FileVersion");
  PutText(out, fileVersion);
  return out;
}

Text ReadFileVersion(const Text& path, Text* errorText) {
  auto fail = [&](const char* utf8) {
    if (errorText) *errorText = ErrorText(utf8);
    return Text();
  };
  FileReader file(path);
  // A file that will not open and a file without the section both give the first error text.
  std::optional<ByteSet> section = file.Open() ? ElfSection(file, kSectionName) : std::nullopt;
  if (!section) return fail("GetFileVersionInfoSize（获取信息长度）失败");
  ResourceReader reader(*section);
  std::optional<std::uint32_t> translations = reader.Magic() ? reader.U32() : std::nullopt;
  if (!translations) return fail("GetFileVersionInfo（获取信息）失败");
  std::optional<std::uint32_t> first = *translations > 0 ? reader.U32() : std::nullopt;
  if (!first) return fail("VerQueryValue（查询Version）失败");
  // Later translations are only stepped over. A cut-off translation ends the read with empty text
  // and writes no error text.
  for (std::uint32_t skip = 1; skip < *translations; ++skip) {
    if (!reader.U32()) return {};
  }
  // The table of the first translation: language, then code page, in hexadecimal.
  const std::uint32_t b = *first;
  // The four bytes were read little-endian as language, then code page; this puts the language in
  // the high half. Example: language 0x1234 with code page 0x5678 is read as 0x56781234, which
  // gives 0x12345678 and the name "12345678", as MakeVersionResource writes it.
  const std::uint32_t number =
      ((b >> 16) & 0xFF) + ((b >> 24) & 0xFF) * 256 + (b & 0xFF) * 65536 + ((b >> 8) & 0xFF) * 16777216;
  char wanted[9];
  std::snprintf(wanted, sizeof wanted, "%08X", number);
  std::optional<std::uint32_t> tables = reader.U32();
  // A missing table count skips the loop. Every table and pair is walked until the first match,
  // and a cut-off one ends with empty text.
  for (std::uint32_t table = 0; tables && table < *tables; ++table) {
    std::optional<std::string> name = reader.String();
    std::optional<std::uint32_t> pairs = name ? reader.U32() : std::nullopt;
    if (!pairs) return {};
    for (std::uint32_t pair = 0; pair < *pairs; ++pair) {
      std::optional<std::string> key = reader.String();
      std::optional<std::string> value = key ? reader.String() : std::nullopt;
      if (!value) return {};
      if (*name == wanted && *key == "FileVersion") return *value;
    }
  }
  return {};
}

bool IsFullPath(const Text& path, bool rejectDriveRoot) {
  Text copy = path;
  while (copy.find("\\\\") != Text::npos) copy = ReplaceText(copy, "\\\\", "\\");
  while (copy.find("//") != Text::npos) copy = ReplaceText(copy, "//", "/");
  if (!copy.empty() && copy[0] == '/')
    return !(rejectDriveRoot && copy == "/");  // this platform's full paths
  if (copy.empty()) return false;
  const char first = static_cast<char>(copy[0] >= 'a' && copy[0] <= 'z' ? copy[0] - 32 : copy[0]);
  // A letter first, and ":\" or ":/" anywhere after it, counts as a drive path; doubled separators
  // were collapsed above.
  bool full =
      first >= 'A' && first <= 'Z' && (copy.find(":\\") != Text::npos || copy.find(":/") != Text::npos);
  if (full && rejectDriveRoot) {
    Text again = ReplaceText(ReplaceText(copy, "\\\\", "\\"), "//", "/");
    // Three characters are a drive root such as "C:/".
    if (again.size() == 3) full = false;
  }
  return full;
}

Text OwnFileVersion(const Text& fileName, Text* errorText, bool shorten) {
  // A non-empty name that is not a full path is refused before any file is opened.
  if (!fileName.empty() && !IsFullPath(fileName)) {
    if (errorText) *errorText = ErrorText("当前文件名不符合规范");
    return {};
  }
  Text path = fileName;
  if (path.empty()) {
    std::error_code ignored;
    // A failed link read leaves the path empty, and ReadFileVersion then reports that it cannot
    // read the resource.
    path = TextFromPath(std::filesystem::read_symlink("/proc/self/exe", ignored));
  }
  Text version = ReadFileVersion(path, errorText);
  if (shorten) {
    std::vector<Text> parts = Split(version, ".");
    if (parts.size() == 4) version = parts[0] + "." + parts[1];
  }
  return version;
}

}  // namespace lumiq
