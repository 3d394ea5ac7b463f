/*
 * Normalises, hashes and compares the passwords of the access levels, using libsodium's Argon2id
 * strings as the stored form. Entry and hash input both go through normalize_password, so a change
 * to that rule would make existing hashes stop matching. Plain text in a stored value is still
 * accepted, and password_for_saving turns it into a hash.
 */
#include "app/core/passwords.h"

#include <sodium.h>

#include "app/core/paths.h"
#include "util/text.h"

namespace app {

namespace {

const std::string hash_prefix = "$argon2id$";

bool sodium_ready() {
    // sodium_init gives 1 when it has already run, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string normalize_password(const std::string& entry) {
    // The cut comes before the trim, so spaces that end up last after cutting go too; leading
    // spaces count.
    return util::rtrim(util::ascii_upper(entry.substr(0, password_width)));
}

bool is_password_hash(const std::string& stored) { return stored.rfind(hash_prefix, 0) == 0; }

bool password_is_empty(const std::string& stored) { return util::trim(stored).empty(); }

bool password_needed(int level, const std::string& stored) {
    return (level == level_function || level == level_admin || level == level_extension) &&
           !password_is_empty(stored);
}

std::string hash_password(const std::string& entry) {
    if (!sodium_ready()) return {};
    const std::string secret = normalize_password(entry);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool password_matches(const std::string& stored, const std::string& entry) {
    const std::string secret = normalize_password(entry);
    // An empty entry is refused even when no password is stored; password_needed tells whether to
    // ask at all.
    if (secret.empty() || password_is_empty(stored)) return false;
    if (is_password_hash(stored)) {
        if (!sodium_ready()) return false;
        return crypto_pwhash_str_verify(stored.c_str(), secret.data(), secret.size()) == 0;
    }
    // Plain text from an older settings file: both sides filled to 10 characters.
    return util::pad_right(secret, password_width) == util::pad_right(util::ascii_upper(stored), password_width);
}

std::string password_for_saving(const std::string& stored) {
    if (password_is_empty(stored)) return {};
    // A hash passes unchanged, otherwise a second save would hash the hash.
    if (is_password_hash(stored)) return stored;
    std::string hashed = hash_password(stored);
    // Only when memory for the hash runs out; the caller refuses to save then.
    return hashed.empty() ? stored : hashed;
}

std::string password_caption(int level) {
    const char* what = level == level_function ? "Function" : level == level_admin ? "Admin" : "Extension";
    return std::string("Enter ") + what + " Password, Please ...";
}

char level_letter(int level) {
    static const char letters[] = "FA E";
    // Levels 1, 2 and 4 give F, A and E; 3 falls on the blank in the string.
    return level >= 1 && level <= 4 ? letters[level - 1] : ' ';
}

}  // namespace app
