// Text at the Windows boundary: the engine's UTF-8 strings and the system's UTF-16 ones.
//
// Windows names are sequences of 16-bit units that need not be valid UTF-16: a name may hold a
// surrogate without its partner. Such a name is carried in the engine as WTF-8, the UTF-8 form
// that encodes each lone surrogate like any other code point (three bytes, ED A0 80 to ED BF BF),
// so that every name the system lists converts back to exactly the units it came from. Text that
// is neither UTF-8 nor WTF-8 names nothing on Windows and is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisko::platform::win32 {

// The UTF-16 form of UTF-8 or WTF-8 text; nullopt for bytes that are neither (and for the WTF-8
// form of a surrogate pair written as two lone surrogates, which would not come back the same).
std::optional<std::wstring> Widen(std::string_view text);
// The UTF-8 form of UTF-16 text, lone surrogates written as WTF-8. Never fails.
std::string Narrow(std::wstring_view text);

}  // namespace brisko::platform::win32
