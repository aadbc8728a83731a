#include "platform/storage/quality_choice.h"

namespace convoy {

std::optional<QualityChoice> parse_quality_choice(std::string_view text) {
    if (text == "auto") {
        return QualityChoice::kAuto;
    }
    if (text == "low") {
        return QualityChoice::kLow;
    }
    if (text == "high") {
        return QualityChoice::kHigh;
    }
    return std::nullopt;
}

const char* quality_choice_name(QualityChoice choice) {
    switch (choice) {
        case QualityChoice::kLow:
            return "low";
        case QualityChoice::kHigh:
            return "high";
        case QualityChoice::kAuto:
            break;
    }
    return "auto";
}

}  // namespace convoy
