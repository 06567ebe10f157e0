#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Types, tables and process-wide settings of the message dialog builder. Kept free of any
// toolkit so that the notices' text and the tables can be tested and shared on every platform.
namespace prompt {

enum class TZavelDlgType : std::uint8_t {
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

enum class TZavelDlgBtn : std::uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbB1,
    mbB2,
    mbB3,
    mbB4,
    mbB5
};
inline constexpr int kButtonCount = 16;

// A set of buttons: bit n stands for the button of value n.
class TZavelDlgButtons {
public:
    constexpr TZavelDlgButtons() = default;
    constexpr TZavelDlgButtons(std::initializer_list<TZavelDlgBtn> buttons) {
        for (auto b : buttons) bits_ = static_cast<std::uint16_t>(bits_ | bit(b));
    }
    constexpr bool contains(TZavelDlgBtn b) const { return (bits_ & bit(b)) != 0; }
    constexpr int count() const {
        int n = 0;
        for (std::uint16_t v = bits_; v; v = static_cast<std::uint16_t>(v & (v - 1))) ++n;
        return n;
    }
    constexpr std::uint16_t bits() const { return bits_; }
    constexpr bool operator==(const TZavelDlgButtons&) const = default;

private:
    static constexpr std::uint16_t bit(TZavelDlgBtn b) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(b));
    }
    std::uint16_t bits_ = 0;
};

using enum TZavelDlgBtn;
using enum TZavelDlgType;

inline constexpr TZavelDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TZavelDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TZavelDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TZavelDlgButtons mbMyButtons{mbB1, mbB2, mbB3, mbB4, mbB5};

// Modal results.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                     mrYes = 6, mrNo = 7, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;
inline constexpr int mrB1 = 100, mrB2 = 101, mrB3 = 102, mrB4 = 103, mrB5 = 104;

// Layout measures in dialog units.
inline constexpr int mcHorzMargin = 8, mcVertMargin = 8, mcHorzSpacing = 10, mcVertSpacing = 10,
                     mcButtonWidth = 50, mcButtonHeight = 14, mcButtonSpacing = 4;

// Captions per type (none for mtCustom, which takes the application's title).
inline constexpr std::array<std::u16string_view, 4> Captions = {u"Upozornění", u"Chyba",
                                                                u"Informace", u"Potvrzení"};
// The system's standard icon numbers (IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION).
inline constexpr std::array<int, 5> IconIDs = {32515, 32513, 32516, 32514, 0};

inline constexpr std::array<std::u16string_view, kButtonCount> ButtonNames = {
    u"Yes",     u"No",       u"OK",   u"Cancel", u"Abort", u"Retry", u"Ignore", u"All",
    u"NoToAll", u"YesToAll", u"Help", u"B1",     u"B2",    u"B3",    u"B4",     u"B5"};
inline constexpr std::array<std::u16string_view, kButtonCount> ButtonCaptions = {
    u"&Ano",        u"&Ne",          u"OK",         u"Storno",
    u"&Přerušit",   u"&Opakovat",    u"&Ignorovat", u"&Vše",
    u"N&e pro vše", u"Ano pro &vše", u"Ná&pověda",  u"B1",
    u"B2",          u"B3",           u"B4",         u"B5"};
inline constexpr std::array<int, kButtonCount> ModalResults = {
    mrYes,     mrNo,       mrOk,   mrCancel, mrAbort, mrRetry, mrIgnore, mrAll,
    mrNoToAll, mrYesToAll, mrNone, mrB1,     mrB2,    mrB3,    mrB4,     mrB5};

// Process-wide settings read each time a dialog is built (UI thread only).
inline std::u16string VCapB1 = u"B1", VCapB2 = u"B2", VCapB3 = u"B3", VCapB4 = u"B4",
                      VCapB5 = u"B5";
inline std::u16string PromptFormCaption;
inline bool AnyKey = false;

// Measured caption width + 8 per button, filled the first time the button is part of a dialog.
inline std::array<std::int32_t, kButtonCount> ButtonWidths{};

// Captions of B1..B5 for one dialog, in place of the process-wide VCapB1..VCapB5.
using CustomCaptions = std::array<std::u16string, 5>;

// The caption a button shows now: the custom captions for B1..B5, the table's for the others.
inline std::u16string buttonCaption(TZavelDlgBtn b, const CustomCaptions* custom = nullptr) {
    if (custom && b >= mbB1) return (*custom)[static_cast<size_t>(b) - static_cast<size_t>(mbB1)];
    switch (b) {
        case mbB1:
            return VCapB1;
        case mbB2:
            return VCapB2;
        case mbB3:
            return VCapB3;
        case mbB4:
            return VCapB4;
        case mbB5:
            return VCapB5;
        default:
            return std::u16string(ButtonCaptions[static_cast<size_t>(b)]);
    }
}

constexpr std::int32_t Max(std::int32_t I, std::int32_t J) { return I > J ? I : J; }

// Win32 MulDiv: n * u / d rounded to the nearest integer, halves away from zero.
constexpr std::int32_t MulDiv(std::int32_t n, std::int32_t u, std::int32_t d) {
    if (d == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(n) * u;
    const std::int64_t q = p / d;
    const std::int64_t r = p % d;
    const std::int64_t twice = (r < 0 ? -r : r) * 2;
    const std::int64_t absD = d < 0 ? -d : d;
    const bool negative = (p < 0) != (d < 0);
    return static_cast<std::int32_t>(twice >= absD ? (negative ? q - 1 : q + 1) : q);
}

}  // namespace prompt
