-- Wireshark dissector for zelNET, the protocol fixtures and handheld devices
-- use to send fixture notes to Qavlon R!Q (UDP 8225) and workstations use to
-- announce themselves and acknowledge notes (UDP 8224).
--
-- Load it for one run:   wireshark -X lua_script:zelnet.lua
--                        tshark -X lua_script:zelnet.lua -r capture.pcap
-- or copy it to ~/.local/lib/wireshark/plugins/ to have it always.
--
-- Layout: "zelNET", a big-endian version and a big-endian opcode whose bit
-- 15 marks an acknowledgement. A note (393 bytes) carries the RDM UID (6
-- bytes, least significant first), a little-endian fixture ID and four
-- NUL-terminated texts: timestamp (15), message (256), show (64), user (40).

local zelnet = Proto("zelnet", "zelNET fixture notes")

local opcodes = {
    [0x0030] = "Announce",
    [0x0031] = "Note",
    [0x8030] = "Announce acknowledgement",
    [0x8031] = "Note acknowledgement",
}

local f = zelnet.fields
f.magic = ProtoField.string("zelnet.magic", "Magic")
f.version = ProtoField.uint16("zelnet.version", "Version", base.DEC)
f.opcode = ProtoField.uint16("zelnet.opcode", "Opcode", base.HEX, opcodes)
f.ack = ProtoField.bool("zelnet.ack", "Acknowledgement", 16, nil, 0x8000)
f.uid = ProtoField.string("zelnet.uid", "RDM UID")
f.fixture = ProtoField.uint16("zelnet.fixture", "Fixture ID", base.DEC)
f.timestamp = ProtoField.string("zelnet.timestamp", "Timestamp (ms)")
f.message = ProtoField.string("zelnet.message", "Message")
f.show = ProtoField.string("zelnet.show", "Show")
f.user = ProtoField.string("zelnet.user", "User")

local NOTE_SIZE = 393

-- A text field: up to its NUL, or the whole field when it has none.
local function text_of(range)
    local bytes = range:raw()
    local nul = bytes:find("\0", 1, true)
    if nul then
        bytes = bytes:sub(1, nul - 1)
    end
    return bytes
end

-- "XXXX-XXXXXXXX", most significant byte first; "N/A" when all zero.
local function uid_of(range)
    local b = {}
    local zero = true
    for i = 0, 5 do
        b[i] = range(i, 1):uint()
        if b[i] ~= 0 then
            zero = false
        end
    end
    if zero then
        return "N/A"
    end
    return string.format("%02X%02X-%02X%02X%02X%02X", b[5], b[4], b[3], b[2], b[1], b[0])
end

function zelnet.dissector(tvb, pinfo, tree)
    if tvb:len() < 10 or tvb(0, 6):string() ~= "zelNET" then
        return 0
    end
    pinfo.cols.protocol = "zelNET"
    local root = tree:add(zelnet, tvb())
    root:add(f.magic, tvb(0, 6))
    root:add(f.version, tvb(6, 2))
    root:add(f.opcode, tvb(8, 2))
    root:add(f.ack, tvb(8, 2))
    local opcode = tvb(8, 2):uint()
    local name = opcodes[opcode] or string.format("Opcode 0x%04x", opcode)
    if opcode % 0x8000 ~= 0x0031 or tvb:len() < NOTE_SIZE then
        pinfo.cols.info = name
        return tvb:len()
    end
    local uid = uid_of(tvb(10, 6))
    local message = text_of(tvb(33, 256))
    root:add(f.uid, tvb(10, 6), uid)
    root:add_le(f.fixture, tvb(16, 2))
    root:add(f.timestamp, tvb(18, 15), text_of(tvb(18, 15)))
    root:add(f.message, tvb(33, 256), message)
    root:add(f.show, tvb(289, 64), text_of(tvb(289, 64)))
    root:add(f.user, tvb(353, 40), text_of(tvb(353, 40)))
    pinfo.cols.info = string.format("%s %s fixture %d: %s", name, uid, tvb(16, 2):le_uint(), message)
    return tvb:len()
end

local udp = DissectorTable.get("udp.port")
udp:add(8224, zelnet)
udp:add(8225, zelnet)
