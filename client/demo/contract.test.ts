import { fullCatalogue } from "../core/service/catalogue/index";
import { servedOperations } from "./handler";
import { areaOperations } from "./routes/index";
import type { OperationName } from "./routes/route";
import { declared } from "./routes/table";

// The catalogue declares each operation once; the demo answers it under that name. These hold
// the two sides together.

// Operations the demo workspace does not play, with why.
const NOT_IN_THE_DEMO: Record<string, string> = {};

const catalogue = Object.entries(fullCatalogue).flatMap(([group, operations]) =>
  Object.entries(operations).map(([key, entry]) => ({ name: `${group}.${key}`, entry })),
);

const shapeOf = (path: string) => path.replace(/\{\w+\}/g, "{}");

describe("the catalogue and the demo", () => {
  it("gives every catalogue operation a demo handler", () => {
    const served = new Set<string>(servedOperations);
    const missing = catalogue
      .map(({ name }) => name)
      .filter((name) => !served.has(name) && !(name in NOT_IN_THE_DEMO));
    expect(missing).toEqual([]);
    // An operation the demo has come to play is no longer an exception.
    expect(Object.keys(NOT_IN_THE_DEMO).filter((name) => served.has(name))).toEqual([]);
  });

  it("names a catalogue operation with every demo handler, once", () => {
    expect(servedOperations.filter((name) => declared(name) === undefined)).toEqual([]);
    expect(new Set(servedOperations).size).toBe(servedOperations.length);
  });

  it("answers operations that share a method and path with one handler", () => {
    const byEndpoint = new Map<string, string[]>();
    for (const { name, entry } of catalogue) {
      const endpoint = `${entry.method} ${shapeOf(entry.path)}`;
      byEndpoint.set(endpoint, [...(byEndpoint.get(endpoint) ?? []), name]);
    }
    const shared = [...byEndpoint.values()].filter((names) => names.length > 1);
    expect(shared.length).toBeGreaterThan(0);
    for (const names of shared) {
      const handlers = new Set(names.map((name) => areaOperations[name as OperationName]));
      expect({ names, handlers: handlers.size }).toEqual({ names, handlers: 1 });
    }
  });

  it("never lets two different paths match one request", () => {
    const segments = catalogue.map(({ name, entry }) => ({
      name,
      method: entry.method,
      parts: entry.path.split("/").map((part) => (part.startsWith("{") ? null : part)),
    }));
    const overlaps: string[] = [];
    for (const [i, a] of segments.entries()) {
      for (const b of segments.slice(i + 1)) {
        if (a.method !== b.method || a.parts.length !== b.parts.length) continue;
        const same = a.parts.every((part, k) => part === b.parts[k]);
        const overlap = a.parts.every(
          (part, k) => part === null || b.parts[k] === null || part === b.parts[k],
        );
        if (overlap && !same) overlaps.push(`${a.name} ~ ${b.name}`);
      }
    }
    expect(overlaps).toEqual([]);
  });
});
