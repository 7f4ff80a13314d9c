import { bankArea } from "../bank/state";
import { demoStorage } from "../storage/storage";
import type { DemoWorld } from "../world/world";
import { seedImports } from "./seed";
import { DemoImports } from "./operations";

export interface ImportsArea {
  service: DemoImports;
  // Seeding reads real files through the parsers, which load on first use.
  ready: Promise<void>;
}

function createImportsArea(world: DemoWorld): ImportsArea {
  const { bank } = bankArea(world);
  let seeding: number | null = null;
  const service = new DemoImports(bank, {
    now: () => world.iso(seeding ?? world.now()),
    newId: (prefix) => world.newId(prefix),
    parse: async (kind, bytes) => (await import("./parse")).parseUpload(kind, bytes),
    received: (uploadKey) => demoStorage(world).received(uploadKey)?.bytes ?? null,
  });
  const ready = seedImports(service, bank, world.now(), (ms) => (seeding = ms)).finally(() => {
    seeding = null;
  });
  return { service, ready };
}

/** The school's question imports (made on first use). */
export async function importsOf(world: DemoWorld): Promise<DemoImports> {
  const area = world.area("imports", createImportsArea);
  await area.ready;
  return area.service;
}
