#pragma once

#include "engine/animation_frames.h"
#include "platform/forms/timer.h"
#include "platform/pictures/picture.h"

#include <QObject>
#include <QRect>
#include <deque>
#include <memory>
#include <optional>

namespace engine {
class ShowWorker;
} // namespace engine

namespace slideshow {

// Plays the animation of the picture on the screen, apart from any window:
// its frames are decoded on the show's worker a few ahead of the one on
// the screen, and each ready frame is handed on by signal when the one
// before it has stayed for its delay, on a frame timer of its own. The
// slide timer knows nothing of it: the next picture comes on time, in the
// middle of a play or not, and a paused show goes on playing.
class AnimationPlayer : public QObject {
    Q_OBJECT

public:
    // Frames decoded or being decoded ahead of the one on the screen.
    static constexpr int kFramesAhead = 3;

    explicit AnimationPlayer(engine::ShowWorker &worker, QObject *parent = nullptr);
    ~AnimationPlayer() override;

    // Plays the animation whose first frame has just been put on the
    // screen; the animation before it stops. Null stops it only (a still
    // picture, or none).
    void play(std::shared_ptr<engine::AnimationFrames> frames);
    void stop();

    // True while an animation is on the screen and has frames to come.
    [[nodiscard]] bool isPlaying() const noexcept { return m_frames && !m_ended; }

    // Test seam: the frame timer, whose tickForTesting() ends the delay of
    // the frame on the screen now.
    [[nodiscard]] platform::Timer &frameTimer() noexcept { return *m_timer; }

signals:
    // Put this frame on the screen in place of the one there; only the
    // `changed` pixels of its image differ from that one.
    void showFrame(const platform::Picture &frame, const QRect &changed);

private:
    void tick();
    void showReady();
    void decodeAhead();
    void delivered(quint64 generation, std::optional<engine::AnimationFrame> frame);

    engine::ShowWorker &m_worker;
    platform::Timer *m_timer;
    std::shared_ptr<engine::AnimationFrames> m_frames;
    std::deque<engine::AnimationFrame> m_ready;
    quint64 m_generation = 0; // changes with each animation, so late frames are dropped
    int m_decoding = 0;       // frame decodes posted and not delivered yet
    bool m_due = false;       // the frame on the screen has had its delay
    bool m_ended = false;     // no frame comes after those decoded
};

} // namespace slideshow
