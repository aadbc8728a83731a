#pragma once

#include <map>
#include <string>
#include <vector>

namespace convoy {

// One thing a simulated SDK was asked, kept for tests of the ad layer: the operation
// ("banner.load", "consent.gdpr") and its arguments as text. Secrets (SDK keys, app
// signatures) are kept as their length only.
struct SdkCall {
    std::string op;
    std::map<std::string, std::string> args;

    // The argument `key`, or "" when the call has none.
    [[nodiscard]] std::string arg(const std::string& key) const {
        auto it = args.find(key);
        return it == args.end() ? std::string() : it->second;
    }
};

// Every call of one operation, in call order.
[[nodiscard]] inline std::vector<SdkCall> calls_named(const std::vector<SdkCall>& calls,
                                                      const std::string& op) {
    std::vector<SdkCall> out;
    for (const auto& call : calls) {
        if (call.op == op) {
            out.push_back(call);
        }
    }
    return out;
}

}  // namespace convoy
