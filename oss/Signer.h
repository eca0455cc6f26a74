#pragma once

#include <string>

namespace CloudStore {
namespace OSS {

class Signer {
public:
    Signer(int type, std::string name, std::string version)
        : type_(type), name_(std::move(name)), version_(std::move(version))
    {
    }
    virtual ~Signer() = default;
    virtual std::string Generate(const std::string& text, const std::string& secret) const = 0;

    int Type() const { return type_; }
    const std::string& Name() const { return name_; }
    const std::string& Version() const { return version_; }

private:
    int type_;
    std::string name_;
    std::string version_;
};

// Base64 of HMAC-SHA1(secret, text); empty for an empty text or a failed HMAC.
class HmacSha1Signer : public Signer {
public:
    HmacSha1Signer() : Signer(0, "HMAC-SHA1", "1.0") {}
    std::string Generate(const std::string& text, const std::string& secret) const override;
};

}  // namespace OSS
}  // namespace CloudStore
