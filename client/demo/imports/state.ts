import { bankArea } from "../bank/state";
import { demoStorage } from "../storage/storage";
import type { DemoWorld } from "../world/world";
import { DemoImports } from "./operations";

export interface ImportsArea {
  service: DemoImports;
  // Stands the clock at a moment while the seed walks through past days; null: the world's.
  pinClock(ms: number | null): void;
  // Seeding reads real files through the parsers, which load on first use.
  ready: Promise<void>;
}

function createImportsArea(world: DemoWorld): ImportsArea {
  let pinned: number | null = null;
  const service = new DemoImports(bankArea(world).bank, {
    now: () => world.iso(pinned ?? world.now()),
    newId: (prefix) => world.newId(prefix),
    parse: async (kind, bytes) => (await import("./parse")).parseUpload(kind, bytes),
    received: (uploadKey) => demoStorage(world).received(uploadKey)?.bytes ?? null,
  });
  return { service, pinClock: (ms) => (pinned = ms), ready: Promise.resolve() };
}

export function importsArea(world: DemoWorld): ImportsArea {
  return world.area("imports", createImportsArea);
}

/** The school's question imports, once the world has seeded them. */
export async function importsOf(world: DemoWorld): Promise<DemoImports> {
  const area = importsArea(world);
  await area.ready;
  return area.service;
}
