import type { DemoWorld } from "../world/world";
import { createCurricula } from "./curricula";
import { DemoBank } from "./operations";
import { createStarters, type StarterQuestion } from "./starters";

export interface BankArea {
  bank: DemoBank;
  starters: StarterQuestion[];
  // Stands the clock at a moment while the seed walks through past weeks; null: the world's.
  pinClock(ms: number | null): void;
}

const DAY = 24 * 3600000;

function createBankArea(world: DemoWorld): BankArea {
  let pinned: number | null = null;
  const bank = new DemoBank(createCurricula(), {
    now: () => world.iso(pinned ?? world.now()),
    newId: (prefix) => world.newId(prefix),
    reviewPolicy: () => world.data.settings.reviewPolicy,
  });
  return {
    bank,
    starters: createStarters(world.iso(world.now() - 120 * DAY)),
    pinClock: (ms) => (pinned = ms),
  };
}

/** The one question bank of the demo world; the world seeds it on first use. */
export function bankArea(world: DemoWorld): BankArea {
  return world.area("bank", createBankArea);
}
