// The releaser field: decoding as the release information shows it, and the builder's
// encoding, which must decode back to the name it stored.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset/host_text.h"
#include "release/release_block.h"

namespace {

// Builds a field from raw stored codes, not from the decoded name. Positions past the given codes
// get code 1, the padding, and the length byte can be set to disagree with them.
FixedText<kReleaserFieldLength> Field(const std::string& codes, uint8_t length = 10) {
  FixedText<kReleaserFieldLength> field;
  field.length = length;
  for (unsigned i = 0; i < kReleaserFieldLength; ++i)
    field.chars[i] = static_cast<uint8_t>(i < codes.size() ? codes[i] : 1);
  return field;
}

TEST(ReleaserNameTest, DecodesTheStoredCodes) {
  struct Case {
    const char* what;
    FixedText<kReleaserFieldLength> field;
    std::string name;
  };
  // Each code decodes to one less, so B gives A, and code 0 wraps to 255. Padding decodes to 0 and
  // is dropped at the end only; between characters it stays. Strings holding a zero byte need an
  // explicit length, and the split literal keeps B out of the hex escape.
  const Case cases[] = {
      {"ten characters", Field("BCDEFGHIJK"), "ABCDEFGHIJ"},
      {"three, padded with code 1", Field("BDN"), "ACM"},
      {"all ten empty", Field(""), ""},
      {"code 0 decodes to 255", Field(std::string("B\0C", 3)),
       "A\xFF"
       "B"},
      {"a code 0 at the end stays", Field(std::string("BCDEFGHIJ\0", 10)), "ABCDEFGHI\xFF"},
      {"an empty position inside is kept", Field(std::string("B\1C", 3)), std::string("A\0B", 3)},
      {"the length byte is not consulted", Field("BCDEF", 2), "ABCDE"},
      {"a space", Field("TUVGG!TFU"), "STUFF SET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HostString(ReleaserName(c.field)), c.name);
  }
}

TEST(ReleaserNameTest, EncodingStoresEachCodePlusOneAndPadsWithOne) {
  FixedText<kReleaserFieldLength> field = EncodeReleaserField(Lit("ACME"));

  // The length byte is the full field length, not the four characters of the name.
  EXPECT_EQ(field.length, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.chars), 10),
            std::string("BDNF\1\1\1\1\1\1", 10));
}

TEST(ReleaserNameTest, EncodedNamesDecodeBack) {
  // The last name covers the wrap: 0xFF is stored as 0 and must come back as 0xFF.
  const std::string names[] = {"", "X", "ACME", "TEN CHARSX", std::string("\xFF\xFE", 2)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TextView view{reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint8_t>(name.size())};
    EXPECT_EQ(HostString(ReleaserName(EncodeReleaserField(view))), name);
  }
  // Twelve characters do not fit, so the first ten are kept.
  EXPECT_EQ(HostString(ReleaserName(EncodeReleaserField(Lit("ELEVEN CHARS")))), "ELEVEN CHA");
}

}  // namespace
