// The stub image at the front of an installer, as the stub's own executable header gives it
// (ELF for the host stub, MZ for the DOS stub), and the one release block that lies in it,
// checked against the constants of that kind of stub.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/common/byte_source.h"
#include "tools/common/result.h"
#include "tools/installers/release_block_io.h"
#include "tools/manifests/stub_kind.h"

// The part of the file the executable's header claims, and the part a block may lie in
// (what the loader puts in memory, so what the stub reads as its block).
struct StubExtent {
  StubKind kind;
  uint64_t imageBytes;
  uint64_t loadedFrom;
  uint64_t loadedTo;
};

// No stub comes near this; a header that claims more is not one of ours.
constexpr uint64_t kLargestStubImage = 16u << 20;

const char* StubKindName(StubKind kind);
// The table rows a stub of that kind is built with.
int32_t TableCapacityOf(StubKind kind);

// The stub's kind and extent from its executable header, reading only the headers.
Result<StubExtent> ReadStubExtent(const ByteSource& file);
// The kind of the stub in that file (the host's when the header cannot be read: the build
// then says why).
StubKind KindOfStubFile(const std::string& stub);

// The stub's block: the one place in the stub image that starts with the block signature
// (a second one, anywhere in the image, is refused: the stub reads one block, and a reader
// must not be shown another), with a header that this kind of stub could have: this layout,
// the kind's table capacity, the block in the loaded part of the image, the recorded block
// offset its own place and the recorded stub image size the header's. Signatures past the
// image lie in the package, which may hold installers of its own.
Result<BlockPlace> LocateStubBlock(std::span<const uint8_t> stubImage, const StubExtent& stub);
