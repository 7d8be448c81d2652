#include "animation_player.h"

#include "engine/animation_frames.h"
#include "engine/show_worker.h"

#include <algorithm>

namespace slideshow {
namespace {

int timerInterval(int delay)
{
    return std::clamp(delay, 1, platform::Timer::kMaxInterval);
}

} // namespace

AnimationPlayer::AnimationPlayer(engine::ShowWorker &worker, QObject *parent)
    : QObject(parent), m_worker(worker), m_timer(new platform::Timer(this))
{
    m_timer->setEnabled(false);
    m_timer->onTick([this] { tick(); });
}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::play(std::shared_ptr<engine::AnimationFrames> frames)
{
    stop();
    if (!frames)
        return;
    m_frames = std::move(frames);
    m_timer->setInterval(timerInterval(m_frames->firstDelay()));
    m_timer->setEnabled(true);
    decodeAhead();
}

void AnimationPlayer::stop()
{
    ++m_generation;
    m_timer->setEnabled(false);
    m_frames.reset();
    m_ready.clear();
    m_decoding = 0;
    m_due = false;
    m_ended = false;
}

// The frame on the screen has stayed its time: the next one comes now, or
// as soon as it is decoded. After the last frame there is none: the last
// stays.
void AnimationPlayer::tick()
{
    m_timer->setEnabled(false);
    if (!m_frames)
        return;
    if (m_ready.empty()) {
        m_due = !m_ended;
        return;
    }
    showReady();
}

void AnimationPlayer::showReady()
{
    engine::AnimationFrame frame = std::move(m_ready.front());
    m_ready.pop_front();
    m_due = false;
    m_timer->setInterval(timerInterval(frame.delay));
    m_timer->setEnabled(true);
    decodeAhead();
    emit showFrame(frame.picture, frame.changed);
}

void AnimationPlayer::decodeAhead()
{
    while (!m_ended && m_frames && static_cast<int>(m_ready.size()) + m_decoding < kFramesAhead) {
        ++m_decoding;
        m_worker.post(
            this,
            [this, frames = m_frames, generation = m_generation]() -> engine::ShowWorker::Delivery {
                std::optional<engine::AnimationFrame> frame = frames->next();
                return [this, generation, frame = std::move(frame)]() mutable {
                    delivered(generation, std::move(frame));
                };
            });
    }
}

void AnimationPlayer::delivered(quint64 generation, std::optional<engine::AnimationFrame> frame)
{
    if (generation != m_generation)
        return; // a frame of an animation no longer on the screen
    --m_decoding;
    if (!frame) {
        m_ended = true; // the last good frame stays
        m_due = false;
        return;
    }
    m_ready.push_back(std::move(*frame));
    if (m_due)
        showReady();
    else
        decodeAhead();
}

} // namespace slideshow
