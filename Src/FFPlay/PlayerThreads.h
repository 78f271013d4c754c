// The player's two component threads of one playback.
//
// TPlayThread runs the SDL event loop (TCustomPlayer::EventLoop): it resets FStopEvent when it starts,
// queues psPlay, handles SDL events until the quit event, queues psStop and sets FStopEvent last.
// TEventThread delivers the ring's position and state events to the host, one at a time, and ends
// after psStop or peTerminate. Both are owned by the player, which joins them (serving the main
// thread's queue meanwhile) before the next Open and in its destructor.
#pragma once

#include "Src/FFPlay/FFPlay.h"
#include "platform/Thread.h"

class TPlayThread : public platform::Thread {
public:
  explicit TPlayThread(TCustomPlayer* AOwner) : FOwner(AOwner) {}
  ~TPlayThread() override { WaitFor(); }

protected:
  void Execute() override;

private:
  TCustomPlayer* FOwner;
};

class TEventThread : public platform::Thread {
public:
  explicit TEventThread(TCustomPlayer* AOwner) : FOwner(AOwner) {}
  ~TEventThread() override { WaitFor(); }

protected:
  void Execute() override;

private:
  TCustomPlayer* FOwner;
};
