-- Run by ardour7-lua against a JACK server: an Ardour session with each plug-in on a track of its own,
-- a control of each set, saved, closed and loaded again; what the loaded session holds is printed for
-- ardour_test.sh to check. Usage: ardour7-lua ardour_session.lua (folder in SE_ARDOUR_SESSION).
--   Sorbelin on a mono audio track, On/Off on;
--   Korvelle on a MIDI track without strict I/O (so that its envelope reaches the track's output), the
--   preset "Swell" loaded and Invert on;
--   Miravent on a stereo audio track (left X, right Y; Rec Indicator, a third output, is left out by
--   strict I/O), Speed 7 and Loop on.
io.stdout:setvbuf("no")
local folder = os.getenv("SE_ARDOUR_SESSION")
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "the engine did not start")
local session = create_session(folder, "take", 48000)
assert(session, "no session was made")

-- With strict I/O, as Ardour's Add Track dialog makes tracks by default.
local function audioTrack(name, channels)
  local track = session:new_audio_track(channels, channels, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
  track:set_strict_io(true)
  return track
end

local function plugIn(track, uri)
  local plugin = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  assert(not plugin:isnil(), uri .. " did not load")
  assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, uri .. " was not put on its track")
  return plugin
end

-- Control parameters by their order among the plug-in's control inputs.
local sorbelin = plugIn(audioTrack("Sorbelin", 1), "https://morvane.example/lv2/sorbelin")
ARDOUR.LuaAPI.set_processor_param(sorbelin, 0, 1.0) -- on_off

local midiTrack = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                         ARDOUR.ChanCount(ARDOUR.DataType("audio"), 1), false,
                                         ARDOUR.PluginInfo(), nil, nil, 1, "Korvelle",
                                         ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local korvelle = plugIn(midiTrack, "https://quorvanta.example/lv2/korvelle")
local korvelleCore = korvelle:to_insert():plugin(0)
assert(korvelleCore:load_preset(korvelleCore:preset_by_uri("https://quorvanta.example/lv2/korvelle#preset_swell")),
       "Korvelle's preset Swell did not load")
ARDOUR.LuaAPI.set_processor_param(korvelle, 1, 1.0) -- invert

local miravent = plugIn(audioTrack("Miravent", 2), "https://morvane.example/lv2/miravent")
ARDOUR.LuaAPI.set_processor_param(miravent, 2, 7.0) -- speed
ARDOUR.LuaAPI.set_processor_param(miravent, 7, 1.0) -- loop

session:save_state("", false, false, false, false, false)
close_session()

session = load_session(folder, "take")
assert(session, "the saved session did not load")
local function restored(name, parameters)
  local plugin = session:route_by_name(name):nth_plugin(0)
  if plugin:isnil() then
    print(name .. " is gone from the loaded session")
    return
  end
  local line = "restored " .. plugin:display_name()
  for _, p in ipairs(parameters) do
    line = line .. " " .. p[1] .. " " .. ARDOUR.LuaAPI.get_processor_param(plugin, p[2])
  end
  local insert = plugin:to_insert()
  print(line .. " audio in " .. insert:input_streams():n_audio() .. " out " .. insert:output_streams():n_audio())
end
restored("Sorbelin", {{"on_off", 0}})
restored("Korvelle", {{"invert", 1}})
restored("Miravent", {{"speed", 2}, {"loop", 7}})
close_session()
