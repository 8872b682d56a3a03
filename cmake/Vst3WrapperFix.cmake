# The framework's VST3 plug-in wrapper, with two corrections, compiled in place of the installed one.
#
# On Linux the wrapper keeps a multiset of the host run loops its open windows were given and hooks
# its event handler into the first of them. Closing a window took that window's run loop out with
# erase(value), which removes every equal entry: when a host gives all windows the same run loop
# (hosts with one run loop do), closing any window unhooked the handler while the other windows
# still needed it, and those stopped drawing and reacting. The corrected line takes out one entry.
#
# The wrapper hands the host's audio to the processor through scratch buffers of the block size
# the host announced (setupProcessing), but copies the host's whole sample count into and out of
# them: a block longer than announced read past the scratch buffers into the host's output
# (garbage at full scale, and a crash once far enough) and, for a plug-in with inputs, wrote past
# them. A block longer than the scratch buffers is now processed in pieces no longer than they
# are, each a block of its own: its channels start further into the host's buffers, it gets the
# host's events that fall inside it (those before the block go to the first piece, those past its
# end to the last), its MIDI out is put back at its place in the block, and the host's transport
# has moved on by the samples before it. This covers the processed, bypassed and suspended blocks
# and both sample sizes, which all go through the same path.
#
# A host takes at most 2,048 events of the plug-in's MIDI out in one process call: the framework's
# conversion into the host's event list (juce_VST3Common.h) drops every event after that many.
# A long block's merged pieces can hold many more, and the note-offs among those dropped left
# notes hanging wherever the MIDI went. The MIDI out is now thinned to the list's size before it
# is converted (engine/HostEventBudget.h): expression updates go first, note events never while
# expression is left. The configure checks that the framework's limit is still the one the
# thinning aims at.
#
# The installed file is read at configure time and written, patched, into the build folder beside
# a link to the wrapper's helper headers (which it includes by relative paths); the configure stops
# if a line to correct is not found exactly once, so a changed framework is noticed, not built
# unpatched. Every VST3 plug-in of the build (Kestrelune and the tests' instrument) compiles the
# patched copy instead of the module's VST3 unit, which does nothing but include the wrapper.

# Stops the configure unless `text` holds `expected` exactly once; `where` names the file and
# `fault` says what to check in a framework that no longer holds it.
function(kestrelune_require_once text expected where fault)
    string(FIND "${text}" "${expected}" first)
    string(FIND "${text}" "${expected}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "${where} does not hold, exactly once, a line this build relies on:\n  ${expected}\n"
            "Check whether this framework version still ${fault}, and update or drop what "
            "cmake/Vst3WrapperFix.cmake does about it.")
    endif()
endfunction()

# Replaces `faulty` by `fixed` in the variable `text_var`; stops the configure unless `faulty`
# occurs exactly once.
function(kestrelune_correct_once text_var faulty fixed fault)
    kestrelune_require_once("${${text_var}}" "${faulty}"
        "The framework's VST3 wrapper (${KESTRELUNE_INSTALLED_VST3_WRAPPER})" "${fault}")
    string(REPLACE "${faulty}" "${fixed}" corrected "${${text_var}}")
    set(${text_var} "${corrected}" PARENT_SCOPE)
endfunction()

# Stops the configure unless the file holds `expected` exactly once.
function(kestrelune_expect_once file expected fault)
    file(READ "${file}" text)
    kestrelune_require_once("${text}" "${expected}" "${file}" "${fault}")
endfunction()

function(kestrelune_use_fixed_vst3_wrapper)
    get_target_property(modules_dir juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${modules_dir}/juce_audio_plugin_client")
    set(installed_unit "${client_dir}/juce_audio_plugin_client_VST3.cpp")
    set(installed_wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")

    if(NOT EXISTS "${installed_wrapper}")
        message(FATAL_ERROR "The framework's VST3 wrapper is not at ${installed_wrapper}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${installed_wrapper}" "${installed_unit}")

    # The unit the copy stands in for must hold nothing but the wrapper.
    file(STRINGS "${installed_unit}" unit_lines REGEX "^[ \t]*#")
    if(NOT unit_lines STREQUAL "#include \"VST3/juce_VST3_Wrapper.cpp\"")
        message(FATAL_ERROR "${installed_unit} holds more than the VST3 wrapper; update cmake/Vst3WrapperFix.cmake")
    endif()

    set(KESTRELUNE_INSTALLED_VST3_WRAPPER "${installed_wrapper}")
    file(READ "${installed_wrapper}" text)

    kestrelune_correct_once(text
        "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });"
        "refreshAttachedEventLoop ([this, runLoop] { if (const auto it = hostRunLoops.find (runLoop); it != hostRunLoops.end()) hostRunLoops.erase (it); });"
        "removes every equal run loop when one window closes")

    # Blocks longer than the scratch buffers: both sample sizes go through the pieces, which are
    # sized with the scratch buffers.
    set(long_block_fault "copies a host block longer than its scratch buffers (ClientRemappedBuffer) whole")
    kestrelune_correct_once(text
        "processAudio<float>  (data);"
        "processInPieces<float>  (data);"
        "${long_block_fault}")
    kestrelune_correct_once(text
        "processAudio<double> (data);"
        "processInPieces<double> (data);"
        "${long_block_fault}")
    kestrelune_correct_once(text
        "        bufferMapper.prepare (bufferSize);"
        "        bufferMapper.prepare (bufferSize);\n        preparePieces (bufferSize);"
        "${long_block_fault}")
    set(pieces [==[

    // A host may send a block longer than the size it announced, but its audio goes through the
    // mapper's scratch buffers, which hold that size only: such a block is processed in pieces no
    // longer than they are, each a block of its own.
    template <typename FloatType>
    void processInPieces (Vst::ProcessData& data)
    {
        if (data.numSamples < 0)
        {
            midiBuffer.clear();
            return;
        }

        if (data.numSamples <= preparedBlockSize)
        {
            processAudio<FloatType> (data);
            return;
        }

        if (preparedBlockSize <= 0 || ! piecesFit<FloatType> (data))
        {
            // Nothing prepared, or buses beyond those the pieces were sized for: nothing is
            // processed and the host hears silence.
            silenceHostOutputs<FloatType> (data);
            midiBuffer.clear();
            return;
        }

        const auto blockContext = processContext;
        blockMidi.swapWith (midiBuffer);
        blockMidiOut.clear();
        auto event = blockMidi.cbegin();

        for (Steinberg::int32 start = 0, length = 0; start < data.numSamples; start += length)
        {
            length = jmin ((Steinberg::int32) preparedBlockSize, data.numSamples - start);
            const auto lastPiece = start + length == data.numSamples;

            // Events before the block go to its first piece, events past its end to its last one.
            midiBuffer.clear();
            for (; event != blockMidi.cend() && (lastPiece || (*event).samplePosition < start + length); ++event)
                midiBuffer.addEvent ((*event).data, (*event).numBytes, (*event).samplePosition - start);

            auto piece = data;
            piece.numSamples = length;
            size_t nextBus = 0, nextChannel = 0;
            piece.inputs  = piecesOf<FloatType> (data.inputs,  data.numInputs,  start, nextBus, nextChannel);
            piece.outputs = piecesOf<FloatType> (data.outputs, data.numOutputs, start, nextBus, nextChannel);
            processContext = contextAt (blockContext, start);

            processAudio<FloatType> (piece);

            for (const auto message : midiBuffer)
                blockMidiOut.addEvent (message.data, message.numBytes, message.samplePosition + start);
        }

        processContext = blockContext;
        midiBuffer.swapWith (blockMidiOut);
    }

    // The host's buses with every channel starting `start` samples further on, in the storage
    // preparePieces sized; the channel lists of the inputs and outputs follow each other there.
    template <typename FloatType>
    Vst::AudioBusBuffers* piecesOf (Vst::AudioBusBuffers* buses, Steinberg::int32 numBuses, Steinberg::int32 start,
                                    size_t& nextBus, size_t& nextChannel)
    {
        if (buses == nullptr || numBuses <= 0)
            return buses;

        auto& channels = pieceChannels (detail::Tag<FloatType>{});
        auto* first = pieceBuses.data() + nextBus;

        for (Steinberg::int32 i = 0; i < numBuses; ++i)
        {
            auto bus = buses[i];
            auto*& pointers = getAudioBusPointer (detail::Tag<FloatType>{}, bus);

            if (pointers != nullptr)
            {
                auto* moved = channels.data() + nextChannel;
                for (Steinberg::int32 channel = 0; channel < bus.numChannels; ++channel)
                    moved[channel] = pointers[channel] != nullptr ? pointers[channel] + start : nullptr;
                nextChannel += (size_t) jmax (0, bus.numChannels);
                pointers = moved;
            }

            pieceBuses[nextBus++] = bus;
        }

        return first;
    }

    // Whether the host's buses and channels fit the storage preparePieces sized.
    template <typename FloatType>
    bool piecesFit (Vst::ProcessData& data)
    {
        size_t buses = 0, channels = 0;

        for (const auto& [list, count] : { std::pair { data.inputs, data.numInputs }, std::pair { data.outputs, data.numOutputs } })
            for (Steinberg::int32 i = 0; list != nullptr && i < count; ++i, ++buses)
                if (getAudioBusPointer (detail::Tag<FloatType>{}, list[i]) != nullptr)
                    channels += (size_t) jmax (0, list[i].numChannels);

        return buses <= pieceBuses.size() && channels <= pieceChannels (detail::Tag<FloatType>{}).size();
    }

    template <typename FloatType>
    static void silenceHostOutputs (Vst::ProcessData& data)
    {
        for (Steinberg::int32 i = 0; data.outputs != nullptr && i < data.numOutputs; ++i)
            if (auto** channels = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[i]))
                for (Steinberg::int32 channel = 0; channel < data.outputs[i].numChannels; ++channel)
                    if (channels[channel] != nullptr)
                        FloatVectorOperations::clear (channels[channel], (size_t) data.numSamples);
    }

    // The host's transport as it stands `offset` samples into the block. A host that loops goes
    // back to its loop start at the loop end, as it does between its own blocks: a piece past the
    // loop end stands at the loop start plus however far past the end it lies, as the host's own
    // shorter blocks would.
    Vst::ProcessContext contextAt (Vst::ProcessContext context, Steinberg::int32 offset) const
    {
        const auto sampleRate = processSetup.sampleRate;
        const auto seconds = sampleRate > 0.0 ? offset / sampleRate : 0.0;

        context.continousTimeSamples += offset;

        if ((context.state & Vst::ProcessContext::kSystemTimeValid) != 0)
            context.systemTime += (Steinberg::int64) (seconds * 1.0e9);

        if ((context.state & Vst::ProcessContext::kPlaying) != 0)
        {
            context.projectTimeSamples += offset;

            if ((context.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0
                && (context.state & Vst::ProcessContext::kTempoValid) != 0)
            {
                const auto blockStart = context.projectTimeMusic;
                context.projectTimeMusic += seconds * context.tempo / 60.0;

                const auto loopStart = context.cycleStartMusic, loopEnd = context.cycleEndMusic;
                const auto looping = (context.state & Vst::ProcessContext::kCycleActive) != 0
                                  && (context.state & Vst::ProcessContext::kCycleValid) != 0
                                  && std::isfinite (loopStart) && std::isfinite (loopEnd) && loopEnd > loopStart
                                  && context.tempo > 0.0;

                if (looping && blockStart < loopEnd && context.projectTimeMusic >= loopEnd)
                {
                    const auto length = loopEnd - loopStart;
                    const auto passes = std::floor ((context.projectTimeMusic - loopStart) / length);
                    context.projectTimeMusic = loopStart + std::fmod (context.projectTimeMusic - loopStart, length);
                    context.projectTimeSamples -= (Steinberg::int64) std::llround (passes * length * 60.0 / context.tempo * sampleRate);
                }
            }
        }

        return context;
    }

    // Sized with the scratch buffers, for the buses the processor has (the host's buses must match them).
    void preparePieces (int blockSize)
    {
        preparedBlockSize = blockSize;

        size_t buses = 0, channels = 0;
        for (const auto* map : { &bufferMapper.getInputMap(), &bufferMapper.getOutputMap() })
            for (const auto& mapping : *map)
            {
                ++buses;
                channels += mapping.size();
            }

        pieceBuses.assign (buses, {});
        pieceChannels32.assign (channels, nullptr);
        pieceChannels64.assign (channels, nullptr);

        for (auto* midi : { &blockMidi, &blockMidiOut })
        {
            midi->ensureSize (2048);
            midi->clear();
        }

       #if JucePlugin_ProducesMidiOutput
        hostEventBudget.prepare();
       #endif
    }

    auto& pieceChannels (detail::Tag<float>)  { return pieceChannels32; }
    auto& pieceChannels (detail::Tag<double>) { return pieceChannels64; }

    int preparedBlockSize = 0;
    std::vector<Vst::AudioBusBuffers> pieceBuses;
    std::vector<float*> pieceChannels32;
    std::vector<double*> pieceChannels64;
    MidiBuffer blockMidi, blockMidiOut;
   #if JucePlugin_ProducesMidiOutput
    HostEventBudget hostEventBudget;
   #endif

]==])
    kestrelune_correct_once(text
        "    ClientBufferMapper bufferMapper;\n"
        "    ClientBufferMapper bufferMapper;\n${pieces}"
        "${long_block_fault}")

    # The host's event list takes the plug-in's MIDI out thinned to the size the framework lets through.
    get_target_property(processors_dir juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
    set(vst3_common "${processors_dir}/juce_audio_processors/format_types/juce_VST3Common.h")
    set(event_list_fault "hands the host at most 2,048 events of MIDI out a process call (MidiEventList::toEventList)")
    kestrelune_expect_once("${vst3_common}" "enum { maxNumEvents = 2048 };" "${event_list_fault}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vst3_common}")
    kestrelune_correct_once(text
        "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n"
        "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n#if JucePlugin_ProducesMidiOutput\n #include \"${PROJECT_SOURCE_DIR}/engine/HostEventBudget.h\"\n#endif\n"
        "${event_list_fault}")
    kestrelune_correct_once(text
        "        if (isMidiOutputBusEnabled && data.outputEvents != nullptr)\n            MidiEventList::pluginToHostEventList (*data.outputEvents, midiBuffer);\n"
        "        if (isMidiOutputBusEnabled && data.outputEvents != nullptr)\n        {\n            // The host's list takes only so many events: expression is thinned, never a note dropped.\n            hostEventBudget.fit (midiBuffer, preparedBlockSize);\n            MidiEventList::pluginToHostEventList (*data.outputEvents, midiBuffer);\n        }\n"
        "${event_list_fault}")

    # The copy's relative includes ("../utility/...") find the installed helper headers through the link.
    set(fixed_client_dir "${PROJECT_BINARY_DIR}/framework-fixes/juce_audio_plugin_client")
    set(fixed_wrapper "${fixed_client_dir}/VST3/juce_VST3_Wrapper.cpp")
    file(MAKE_DIRECTORY "${fixed_client_dir}/VST3")
    file(CREATE_LINK "${client_dir}/utility" "${fixed_client_dir}/utility" SYMBOLIC)
    # Written through a scratch file: configure_file touches the copy only when its text changed,
    # so a new configure does not rebuild the plug-ins.
    file(WRITE "${fixed_client_dir}/juce_VST3_Wrapper.cpp.in" "${text}")
    configure_file("${fixed_client_dir}/juce_VST3_Wrapper.cpp.in" "${fixed_wrapper}" COPYONLY)

    get_target_property(unit_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND unit_sources "${installed_unit}" unit_index)
    if(unit_index EQUAL -1)
        message(FATAL_ERROR "The framework's VST3 client target does not compile ${installed_unit}")
    endif()
    list(REMOVE_AT unit_sources ${unit_index})
    list(INSERT unit_sources ${unit_index} "${fixed_wrapper}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${unit_sources}")
endfunction()
