/*
 * Signs text with HMAC-SHA1 through OpenSSL and returns the digest in Base64.
 */
#include "Signer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace CloudStore {
namespace OSS {

std::string HmacSha1Signer::Generate(const std::string& text, const std::string& secret) const
{
    if (text.empty())
        return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &digestLength) == nullptr)
        return std::string();
    // Sized for the Base64 of the largest digest, 4 bytes per 3 rounded up, plus the terminator
    // EVP_EncodeBlock adds; a 20-byte SHA-1 digest encodes to 28 characters.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int encodedLength = EVP_EncodeBlock(encoded, digest, static_cast<int>(digestLength));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(encodedLength));
}

}  // namespace OSS
}  // namespace CloudStore
