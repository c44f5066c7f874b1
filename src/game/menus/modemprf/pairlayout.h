// Where the two-player screen's areas, rows and buttons stand: the screen builds its objects
// there and the demo data draws its pictures there.
#pragma once
#include <cstdint>

namespace pairlayout {

struct rect {
    int32_t x1, y1, x2, y2;
};

// The connection radio buttons: "DIRECT", "MODEM", "NETWORK".
constexpr rect CONNECT[3] = {{10, 72, 105, 96}, {110, 72, 205, 96}, {210, 72, 305, 96}};

// A row: its label from x 10, minus and plus buttons about a value text.
constexpr int32_t ROW_MINUS_X = 150, ROW_TEXT_X = 176, ROW_PLUS_X = 286, ROW_HEIGHT = 22;
constexpr int32_t BUTTON_WIDTH = 22;
constexpr rect row_minus(int32_t y) {
    return {ROW_MINUS_X, y, ROW_MINUS_X + BUTTON_WIDTH, y + ROW_HEIGHT};
}
constexpr rect row_plus(int32_t y) {
    return {ROW_PLUS_X, y, ROW_PLUS_X + BUTTON_WIDTH, y + ROW_HEIGHT};
}
constexpr rect row_text(int32_t y) {
    return {ROW_TEXT_X, y + 3, ROW_PLUS_X - 4, y + ROW_HEIGHT};
}

// Rows of the screen (y of their tops) and of its areas (relative to the area).
constexpr int32_t GAME_MODE_Y = 106, POSITION_Y = 132;
constexpr rect COMBAT_AREA = {0, 158, 315, 236};
constexpr int32_t WEATHER_Y = 2, START_TIME_Y = 28, DIFFICULTY_Y = 54;
constexpr rect DIRECT_AREA = {0, 242, 315, 346};
constexpr int32_t COM_PORT_Y = 2, IRQ_Y = 28, BAUD_Y = 54, MODEM_TYPE_Y = 80;
constexpr rect MODEM_AREA = {0, 242, 315, 438};
constexpr rect PHONE_BUTTON = {10, 2, 88, 24}, PHONE_TEXT = {92, 5, 307, 24};
constexpr int32_t PHONE_TYPE_Y = 28, ANSWER_Y = 54;
constexpr rect DIAL_AREA = {0, 80, 315, 106};
constexpr rect DIAL_BUTTON = {10, 2, 150, 24}, HANG_UP_BUTTON = {160, 2, 300, 24};
constexpr rect COMMAND_BUTTON = {10, 112, 88, 134}, COMMAND_TEXT = {92, 115, 307, 134};
constexpr rect CHANNEL_AREA = {0, 242, 315, 270};
constexpr int32_t CHANNEL_Y = 2;

// The right half: the message lines, the phone book and the start box.
constexpr rect MESSAGES = {330, 72, 630, 254};
constexpr int32_t MESSAGE_LINE_HEIGHT = 15;
constexpr rect BOOK_AREA = {325, 262, 636, 330};
constexpr int32_t BOOK_X[2] = {43, 178}, BOOK_Y[3] = {16, 32, 48}, BOOK_WIDTH = 128, BOOK_HEIGHT = 15;
constexpr rect SET_AREA = {327, 278, 365, 300};
constexpr rect START_BOX = {330, 350, 630, 430};
constexpr rect START_TEXT = {340, 356, 620, 372};
constexpr rect START_BUTTON = {420, 390, 540, 422};

}  // namespace pairlayout
