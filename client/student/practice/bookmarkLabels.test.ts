import { createDemoStore } from "../../core/store";
import {
  labelOf,
  labelsKey,
  parseLabels,
  readLabels,
  rememberLabel,
  withLabel,
} from "./bookmarkLabels";

describe("bookmark labels", () => {
  it("folds white space and cuts at 160 characters without splitting a character", () => {
    expect(labelOf("  What   is\n\tHTML? ")).toBe("What is HTML?");
    const long = "😀".repeat(170);
    const label = labelOf(long);
    expect(Array.from(label)).toHaveLength(160);
    expect(label).toBe("😀".repeat(160));
  });

  it.each([
    ["not JSON", "{"],
    ["a list", "[1]"],
    ["null", "null"],
  ])("reads %s as no labels", (_case, text) => {
    expect(parseLabels(text)).toEqual({});
  });

  it("keeps only text values", () => {
    expect(parseLabels('{"q1":"One","q2":3}')).toEqual({ q1: "One" });
  });

  it("moves a relabelled question to the end and keeps the last 200", () => {
    let labels = {};
    for (let i = 0; i < 200; i += 1) labels = withLabel(labels, `q_${i}`, `Stem ${i}`);
    labels = withLabel(labels, "q_0", "Stem zero");
    expect(Object.keys(labels)).toHaveLength(200);
    expect(Object.keys(labels).at(-1)).toBe("q_0");
    labels = withLabel(labels, "q_new", "New");
    expect(Object.keys(labels)).not.toContain("q_1");
    expect(withLabel(labels, "q_blank", "   ")).toBe(labels);
  });

  it("keeps each school's labels under a key the store accepts", async () => {
    expect(labelsKey("sch_demo")).toBe("vx.bookmarkLabels.sch_demo");
    expect(labelsKey("a/b")).toBeNull();
    const store = createDemoStore();
    await rememberLabel(store, "sch_demo", "q_1", "What is a URL?");
    expect(await readLabels(store, "sch_demo")).toEqual({ q_1: "What is a URL?" });
    expect(await readLabels(store, "sch_other")).toEqual({});
  });

  it("fails quietly when the store refuses", async () => {
    const store = { ...createDemoStore(), get: () => Promise.reject(new Error("vault")) };
    expect(await readLabels(store, "sch_demo")).toEqual({});
    expect(await rememberLabel(store, "sch_demo", "q_1", "Stem")).toBeNull();
  });
});
