// corvelle-pack: makes and unpacks the Moon texture pack, and round-trips raw streams.
//
//   corvelle-pack encode IN.pgm OUT.pack         8-bit grey binary PGM, sides multiples of 32
//   corvelle-pack decode IN.pack OUT.bmp         exactly the installer's unpacking
//   corvelle-pack encode-stream IN OUT           raw bytes to a stream
//   corvelle-pack decode-stream IN OUT           a stream back to raw bytes
#include "pack_encoder.h"
#include "texture_pack.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The stream verbs size their buffer from the declared length, up to this much.
constexpr unsigned long kStreamVerbLimit = 1ul << 30;

const char kUsage[] =
    "usage: corvelle-pack encode IN.pgm OUT.pack\n"
    "       corvelle-pack decode IN.pack OUT.bmp\n"
    "       corvelle-pack encode-stream IN OUT\n"
    "       corvelle-pack decode-stream IN OUT\n"
    "       corvelle-pack --help | --version\n"
    "  encode         an 8-bit grey binary PGM (sides multiples of 32) to a texture pack\n"
    "  decode         a texture pack to the bitmap the installer writes, with its progress\n"
    "                 lines on standard output\n"
    "  encode-stream  raw bytes to a stream, decode-stream back (for round trips)\n"
    "Errors go to standard error; the exit code is 0 on success, 1 on failure, 2 for a\n"
    "bad command line.\n";

// Exit code 2 marks a bad command line, matching kUsage.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Any failure to open leaves errno set: its text says what went wrong ("No such file
// or directory").
bool read_file(const char* path, std::vector<unsigned char>& bytes) {
    // Reads in 64 KiB chunks until fread returns 0, then uses ferror to tell a read failure apart
    // from end of file; bytes is cleared first, so the result holds only this file.
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char chunk[65536];
    std::size_t n;
    bytes.clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// On a short write or a failed close it tries to remove the partial file, so a failure does not
// leave a truncated output behind.
bool write_file(const char* path, const unsigned char* data, std::size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) {
        std::remove(path);
        return false;
    }
    return true;
}

// Prefixes the tool name and returns exit code 1 for any failure after the command line was
// accepted.
int fail(const std::string& message) {
    std::fprintf(stderr, "corvelle-pack: %s\n", message.c_str());
    return 1;
}

// Must be called while errno still holds the error of the failed open, read or write on path.
int fail_on(const char* path) { return fail(std::string(path) + ": " + std::strerror(errno)); }

// Each stage reports its own message: the PGM reader and the pack encoder through error, the write
// through errno.
int encode(const char* in, const char* out) {
    GreyImage image;
    std::string error;
    if (!read_pgm(in, image, error)) return fail(error);
    std::vector<unsigned char> pack;
    if (!encode_pack(image, pack, error)) return fail(error);
    if (!write_file(out, pack.data(), pack.size())) return fail_on(out);
    return 0;
}

// An empty input is refused because encode_stream needs at least one byte. The 1 GiB limit keeps
// the length inside the stream's 32-bit length field and matches the cap decode_stream_verb uses
// to size its buffer.
int encode_stream_verb(const char* in, const char* out) {
    std::vector<unsigned char> data;
    if (!read_file(in, data)) return fail_on(in);
    if (data.empty()) return fail("nothing to encode: the input is empty");
    if (data.size() > kStreamVerbLimit) return fail("input larger than 1 GiB");
    const std::vector<unsigned char> stream = encode_stream(data.data(), data.size());
    if (!write_file(out, stream.data(), stream.size())) return fail_on(out);
    return 0;
}

int decode_stream_verb(const char* in, const char* out) {
    std::vector<unsigned char> stream;
    if (!read_file(in, stream)) return fail_on(in);
    // The declared length is the little-endian 32-bit value at bytes 5 to 8, where encode_stream
    // puts it; a stream shorter than a header keeps declared at 0.
    unsigned long declared = 0;
    if (stream.size() >= static_cast<std::size_t>(kStreamHeaderSize))
        for (int i = 0; i < 4; ++i) declared |= static_cast<unsigned long>(stream[5 + i]) << (8 * i);
    // The buffer has at least one byte, so a declared length of 0 or over the limit still gets a
    // valid allocation; a declared 5000 gives 5000 bytes, a declared 0 gives 1.
    const unsigned long room = declared == 0 || declared > kStreamVerbLimit ? 1 : declared;
    std::unique_ptr<unsigned char[]> decoded(new (std::nothrow) unsigned char[room]);
    if (!decoded) return fail("no memory for the decoded bytes");
    DecodeReport report{};
    // When the declared length exceeds the limit, the capacity passed is 0 rather than the
    // one-byte placeholder.
    const long n = decode_stream(stream.data(), static_cast<long>(stream.size()), decoded.get(),
                                 declared > kStreamVerbLimit ? 0 : static_cast<long>(room), stdout, &report);
    // A negative count means the decoder failed; this verb adds no message of its own.
    if (n < 0) return 1;
    // The stored check value is compared with the CRC of the decoded bytes before anything is
    // written, so a damaged stream produces no output file.
    if (!check_value_accepted(report.uStoredCheck, report.uCrc)) {
        std::fprintf(stderr, "corvelle-pack: check value 0x%04X but CRC 0x%04X: the stream is damaged\n",
                     report.uStoredCheck, report.uCrc);
        return 1;
    }
    // Writes exactly the n bytes the decoder returned, not the whole buffer.
    if (!write_file(out, decoded.get(), static_cast<std::size_t>(n))) return fail_on(out);
    return 0;
}

int decode(const char* in, const char* out) {
    // The decoder itself only says it cannot open the pack; say why first.
    if (std::FILE* f = std::fopen(in, "rb")) {
        std::fclose(f);
    } else {
        return fail_on(in);
    }
    // unpack_texture takes the paths and does its own reading and writing; only its overall
    // success is reported here.
    if (unpack_texture(in, out)) return 0;
    return fail(std::string(in) + " was not unpacked (the lines above say why)");
}

}  // namespace

// Every verb takes exactly two paths, so anything but four arguments is a usage error.
int main(int argc, char** argv) {
    if (answered_help_or_version(argc, argv, "corvelle-pack", kUsage)) return 0;
    if (argc != 4) return usage();
    const std::string verb = argv[1];
    if (verb == "encode") return encode(argv[2], argv[3]);
    if (verb == "decode") return decode(argv[2], argv[3]);
    if (verb == "encode-stream") return encode_stream_verb(argv[2], argv[3]);
    if (verb == "decode-stream") return decode_stream_verb(argv[2], argv[3]);
    return usage();
}
