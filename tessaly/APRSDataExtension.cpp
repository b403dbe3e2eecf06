#include "tessaly/APRSDataExtension.hpp"

#include "tessaly/model/AreaObject.hpp"

namespace tessaly {

bool operator==(const APRSDataExtension& a, const APRSDataExtension& b) {
    using E = APRSDataExtension;
    if (a.value_.index() != b.value_.index()) return false;
    return std::visit(
        [&](const auto& left) -> bool {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b.value_);
            if constexpr (std::is_same_v<T, E::CourseAndSpeed>) {
                return left.course == right.course && left.speed == right.speed;
            } else if constexpr (std::is_same_v<T, E::WindDirectionAndSpeed>) {
                return left.direction == right.direction && left.speed == right.speed;
            } else if constexpr (std::is_same_v<T, E::PHG>) {
                return left.power == right.power && left.height == right.height && left.gain == right.gain &&
                       left.directivity == right.directivity;
            } else if constexpr (std::is_same_v<T, E::RadioRange>) {
                return left.range == right.range;
            } else if constexpr (std::is_same_v<T, E::DFS>) {
                return left.strength == right.strength && left.height == right.height && left.gain == right.gain &&
                       left.directivity == right.directivity;
            } else if constexpr (std::is_same_v<T, E::Area>) {
                if (left.areaObject == right.areaObject) return true;
                return left.areaObject && right.areaObject && *left.areaObject == *right.areaObject;
            } else {
                return left.text == right.text;
            }
        },
        a.value_);
}

}  // namespace tessaly
