import type { DemoWorld } from "../world/world";
import { DemoBank } from "./operations";
import { createCurricula } from "./curricula";
import { seedBank } from "./seed";
import { createStarters, type StarterQuestion } from "./starters";

export interface BankArea {
  bank: DemoBank;
  starters: StarterQuestion[];
}

const DAY = 24 * 3600000;

function createBankArea(world: DemoWorld): BankArea {
  const seedTime = world.now();
  // While seeding, the clock stands at each seeded moment; afterwards it is the world's.
  let seeding: number | null = null;
  const bank = new DemoBank(createCurricula(), {
    now: () => world.iso(seeding ?? world.now()),
    newId: (prefix) => world.newId(prefix),
    reviewPolicy: () => world.data.settings.reviewPolicy,
  });
  const starters = createStarters(world.iso(seedTime - 120 * DAY));
  seedBank(bank, seedTime, (ms) => (seeding = ms), starters);
  seeding = null;
  return { bank, starters };
}

/** The one question bank of the demo world (made on first use). */
export function bankArea(world: DemoWorld): BankArea {
  return world.area("bank", createBankArea);
}
