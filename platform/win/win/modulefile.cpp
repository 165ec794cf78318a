// The check of a module file before the dynamic loader maps it.
#include "win/module.h"

#include <QFile>

#include <elf.h>
#include <link.h>

#include <cstring>

namespace {

// The machine this build runs on; 0 where it is not known here (the machine then goes unchecked).
constexpr uint16_t kThisMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__i386__)
    EM_386;
#elif defined(__arm__)
    EM_ARM;
#elif defined(__riscv)
    EM_RISCV;
#else
    0;
#endif

constexpr unsigned char kThisClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kThisData
    = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Whether count entries of entrySize bytes from offset lie within a file of size bytes.
bool within(quint64 offset, quint64 count, quint64 entrySize, quint64 size)
{
    return offset <= size && (entrySize == 0 || count <= (size - offset) / entrySize);
}

// Reads length bytes at offset; false when the file does not hold them.
bool readAt(QFile& file, quint64 offset, void* out, qint64 length)
{
    return file.seek(qint64(offset)) && file.read(static_cast<char*>(out), length) == length;
}

} // namespace

bool zt4rModuleFileLoadable(const QString& path, QString* problem)
{
    auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const quint64 size = quint64(file.size());
    unsigned char ident[EI_NIDENT];
    if (!readAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return fail(QStringLiteral("not an ELF file"));
    const QString cut = QStringLiteral("cut short at %2 bytes, before the end of its %1");
    ElfW(Ehdr) header;
    if (ident[EI_CLASS] != kThisClass || ident[EI_DATA] != kThisData)
        return fail(QStringLiteral("built for another machine"));
    if (!readAt(file, 0, &header, sizeof header))
        return fail(cut.arg(QStringLiteral("header")).arg(size));
    if (kThisMachine != 0 && header.e_machine != kThisMachine)
        return fail(QStringLiteral("built for another machine"));
    if (header.e_type != ET_DYN)
        return fail(QStringLiteral("not a shared object"));
    if (header.e_phentsize != sizeof(ElfW(Phdr))
        || (header.e_shoff != 0 && header.e_shentsize != sizeof(ElfW(Shdr))))
        return fail(QStringLiteral("its header is damaged"));
    if (!within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size))
        return fail(cut.arg(QStringLiteral("program header table")).arg(size));
    quint64 sections = header.e_shnum;
    if (header.e_shoff != 0) {
        if (!within(header.e_shoff, 1, sizeof(ElfW(Shdr)), size))
            return fail(cut.arg(QStringLiteral("section table")).arg(size));
        if (sections == 0) {
            // Many sections: the count is kept in the first section header.
            ElfW(Shdr) first;
            if (!readAt(file, header.e_shoff, &first, sizeof first))
                return fail(cut.arg(QStringLiteral("section table")).arg(size));
            sections = first.sh_size;
        }
        if (!within(header.e_shoff, sections, sizeof(ElfW(Shdr)), size))
            return fail(cut.arg(QStringLiteral("section table")).arg(size));
    }
    // The loader maps the segments' file bytes; a segment beyond the end would be read from
    // pages the file does not have.
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (!readAt(file, header.e_phoff + i * sizeof segment, &segment, sizeof segment))
            return fail(cut.arg(QStringLiteral("program header table")).arg(size));
        if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
            && !within(segment.p_offset, segment.p_filesz, 1, size))
            return fail(cut.arg(QStringLiteral("segments")).arg(size));
    }
    return true;
}
