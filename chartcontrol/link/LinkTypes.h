// Enumerations of the chart control's link members, with the values the
// host and the brake controller rely on.
#pragma once

namespace kv::chart
{

// Controller parameter keys.
enum CTRL_CONF : int {
    CTRL_TC1 = 177,
    CTRL_TC2 = 178,
    CTRL_MIN_KEY = 192,
    CTRL_CONFIG_ID = 192,
    CTRL_RAMP_RATE = 193,
    CTRL_BRAKE = 194,
    CTRL_THR1_OPR = 195,
    CTRL_TD = 196,
    CTRL_PRESCALER = 197,
    CTRL_RATIO = 198,
    CTRL_MIN_RPM = 199,
    CTRL_MAX_RPM = 200,
    CTRL_TI = 201,
    CTRL_THR1_CLR = 202,
    CTRL_ROAD_TABLE = 203,
    CTRL_BRAKE_TABLE = 204,
    CTRL_MODE = 205,
    CTRL_TEETH = 206,
    CTRL_BRAKE_OFFSET = 207,
    CTRL_KP = 208,
    CTRL_KPR = 209,
    CTRL_PID_REF = 210,
    CTRL_RELAYS = 211,
    CTRL_THR1 = 212,
    CTRL_THR1_MIN = 213,
    CTRL_THR1_MAX = 214,
    CTRL_THR2 = 215,
    CTRL_THR2_MIN = 216,
    CTRL_THR2_MAX = 217,
    CTRL_LC_ZERO = 218,
    CTRL_LC_SCALE = 219,
    CTRL_CONSOLE = 220,
    CTRL_SECURE_MODE = 221,
    CTRL_INERTIA_MUL = 222,
    CTRL_TIR = 223,
    CTRL_APPROX = 224,
    CTRL_AIR_SPEED_MIN = 225,
    CTRL_AIR_SPEED_MAX = 226,
    CTRL_DERIV_TIME = 227,
    CTRL_TDR = 228,
    CTRL_RAMP_THRESHOLD = 229,
    CTRL_RATIO2 = 230,
    CTRL_ABS_MAX_ROLLER = 234,
    CTRL_AIR_SPEED_TEST = 235,
    CTRL_ABS_MIN_ROLLER = 236,
    CTRL_4X4_MODE = 237,
    CTRL_TEETH2 = 238,
    CTRL_BRAKE_PANIC = 239,
    CTRL_KP2 = 240,
    CTRL_KPR2 = 241,
    CTRL_STATUS = 242,
    CTRL_TI2 = 243,
    CTRL_TD2 = 244,
    CTRL_TIR2 = 245,
    CTRL_TDR2 = 246,
    CTRL_LC2_ZERO = 247,
    CTRL_LC2_SCALE = 248,
    CTRL_KVX_OPTIONS = 252,
    CTRL_CONFIG_CRC = 253,
    CTRL_MAX_KEY = 253,
};

// Events of the configuration store.
enum CfgType : int {
    CFG_START_OF_FRAME = 0,
    CFG_END_OF_FRAME_OK = 1,
    CFG_END_OF_FRAME_NOK = 2,
    CFG_TEMP_VALUE = 3,
    CFG_CURR_VALUE = 4,
    CFG_GET_MAX = 5,
    CFG_GET_ACCURACY = 6,
    CFG_GET_IS_CONFIG = 7,
};

// Network settings of the link, addressed through Socket().
enum SocketEnum : int {
    SC_Socket_Type = 0,
    SC_TCP_port = 1,
    SC_UDP_in_port = 2,
    SC_UDP_out_port = 3,
};

// What EnumIPs lists per adapter.
enum IPinfoType : int {
    IP_INF_BROADCAST = 0,
    IP_INF_IP_ACTUAL = 1,
};

// Network settings of the controller; the value is also the payload length.
enum CONFIG_ID : int {
    CFG_DHCP = 1,
    CFG_PORT = 2,
    CFG_IP = 4,
    CFG_MAC = 6,
};

// Socket type value that selects TCP; any other selects UDP.
constexpr int kSocketTypeTcp = 2;

} // namespace kv::chart
