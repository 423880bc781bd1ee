-- Run by ardour7-lua against a JACK server: an Ardour session with Sorbelin on a mono track, On/Off
-- switched on, saved, closed and loaded again. Korvelle and Miravent are tried too and reported, since
-- this Ardour knows no CV ports. Usage: ardour7-lua ardour_session.lua (folder in SE_ARDOUR_SESSION).
io.stdout:setvbuf("no")
local folder = os.getenv("SE_ARDOUR_SESSION")
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "the engine did not start")
local session = create_session(folder, "take", 48000)
assert(session, "no session was made")
local track = session:new_audio_track(1, 1, nil, 1, "Sorbelin", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local sorbelin = ARDOUR.LuaAPI.new_plugin(session, "https://morvane.example/lv2/sorbelin", ARDOUR.PluginType.LV2, "")
assert(not sorbelin:isnil(), "Sorbelin did not load")
assert(track:add_processor_by_index(sorbelin, 0, nil, true) == 0, "Sorbelin was not put on the track")
ARDOUR.LuaAPI.set_processor_param(sorbelin, 0, 1.0)
for _, uri in ipairs({"https://quorvanta.example/lv2/korvelle", "https://morvane.example/lv2/miravent"}) do
  local other = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  print(uri .. (other:isnil() and " not loaded" or " loaded"))
end
session:save_state("", false, false, false, false, false)
close_session()

session = load_session(folder, "take")
assert(session, "the saved session did not load")
local restored = session:route_by_name("Sorbelin"):nth_plugin(0)
assert(not restored:isnil(), "Sorbelin is gone from the loaded session")
print("restored " .. restored:display_name() .. " on_off " .. ARDOUR.LuaAPI.get_processor_param(restored, 0))
close_session()
