import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";

// The demo's own layout: each area a folder whose files never import each other in a circle.

const DEMO = dirname(new URL(import.meta.url).pathname);

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const IMPORT =
  /^(?:import|export)\s[^;]*?\sfrom\s+"(\.{1,2}\/[^"]+)"|import\("(\.{1,2}\/[^"]+)"\)/gms;

function importsOf(file: string): string[] {
  const text = readFileSync(file, "utf8");
  return [...text.matchAll(IMPORT)].map((m) => resolve(dirname(file), (m[1] ?? m[2])!));
}

const files = sources(DEMO);
const known = new Set(files.map((f) => f.replace(/\.tsx?$/, "")));
const target = (spec: string) =>
  known.has(spec) ? spec : known.has(join(spec, "index")) ? join(spec, "index") : null;
const areaOf = (file: string) => {
  const parts = relative(DEMO, file).split(sep);
  return parts.length > 1 ? parts[0]! : "";
};

/** The import circles among one area's files, each as the files it passes through. */
function circles(area: string): string[][] {
  const nodes = [...known].filter((f) => areaOf(f) === area);
  const edges = new Map(
    nodes.map((f) => [
      f,
      importsOf(`${f}${files.includes(`${f}.tsx`) ? ".tsx" : ".ts"}`)
        .map(target)
        .filter((t): t is string => t !== null && areaOf(t) === area),
    ]),
  );
  const found: string[][] = [];
  const walk = (path: string[]) => {
    for (const next of edges.get(path[path.length - 1]!) ?? []) {
      if (next === path[0]) found.push(path.map((f) => relative(DEMO, f)));
      else if (!path.includes(next) && next > path[0]!) walk([...path, next]);
    }
  };
  for (const start of nodes) walk([start]);
  return found;
}

// Folders that are not areas of the service (storage is the bucket behind signed addresses, with no
// catalogue operation), and areas that rightly lack one of the four files.
const NOT_AREAS = new Set(["routes", "storage", "testing", "world"]);
const WITHOUT: Record<string, string[]> = {
  // Made from results and grading as they stand; keeps nothing of its own.
  reports: ["state", "seed"],
};
const SHAPE = ["state", "operations", "routes", "seed"];

describe("the demo's layout", () => {
  const areas = [...new Set(files.map(areaOf))].filter((area) => area !== "");

  it.each(areas)("has no import circle inside %s", (area) => {
    expect(circles(area)).toEqual([]);
  });

  it.each(areas.filter((area) => !NOT_AREAS.has(area)))("gives %s the area's files", (area) => {
    const present = SHAPE.filter((name) => known.has(join(DEMO, area, name)));
    const expected = SHAPE.filter((name) => !WITHOUT[area]?.includes(name));
    expect(present).toEqual(expected);
  });
});
