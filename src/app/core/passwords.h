#pragma once
// Access passwords: at most 10 characters, upper case, kept in the settings only as
// salted one-way hashes (Argon2id through libsodium). A settings file of an older
// installation may still hold a password as plain text; it is compared as text until
// the settings are next saved, which turns it into a hash.

#include <string>

namespace app {

inline constexpr size_t password_width = 10;

// The typed entry as it is compared: upper case, cut to 10 characters, trailing blanks off.
std::string normalize_password(const std::string& entry);

// A stored value that is a hash made by hash_password (as opposed to plain text).
bool is_password_hash(const std::string& stored);
// A stored value that asks no password (blank).
bool password_is_empty(const std::string& stored);

// Whether a level asks anything: levels 1, 2 and 4 with a password that is set.
bool password_needed(int level, const std::string& stored);

// A new salted hash of the normalized entry; empty text when hashing failed (out of memory).
std::string hash_password(const std::string& entry);

// Whether the entry opens a stored password (hash or plain text). An empty entry never does.
bool password_matches(const std::string& stored, const std::string& entry);

// What SAVE writes for a stored value: a hash stays, plain text becomes a hash, blank stays blank.
std::string password_for_saving(const std::string& stored);

// Access levels: 1 function (F), 2 admin (A), 3 none ("No"), 4 extension (E).
inline constexpr int level_function = 1;
inline constexpr int level_admin = 2;
inline constexpr int level_none = 3;
inline constexpr int level_extension = 4;

// The caption of the password window for a level: "Enter Admin Password, Please ...".
std::string password_caption(int level);
inline const std::string password_refused_caption = "The Password Is Not Correct ...";
// The letter of a level in the ACCESS list: "F", "A", " ", "E".
char level_letter(int level);

}  // namespace app
