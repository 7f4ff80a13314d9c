import { defineRoute, paramsOf, routeTo } from "./registry";
import type { Route } from "./routes";

const grading = defineRoute({
  name: "grading",
  labelKey: "desktop.frame.route.grading",
  params: { assignmentId: "string", title: "string?", page: "number?" },
});

describe("typed route parameters", () => {
  it("a route built from a descriptor carries the declared parameters it was given", () => {
    expect(routeTo(grading, { assignmentId: "a1", title: undefined })).toEqual({
      name: "grading",
      params: { assignmentId: "a1" },
    });
  });

  it.each<[string, Route, object | null]>([
    [
      "all given",
      { name: "grading", params: { assignmentId: "a1", title: "Unit 1" } },
      { assignmentId: "a1", title: "Unit 1" },
    ],
    [
      "an optional one missing",
      { name: "grading", params: { assignmentId: "a1" } },
      { assignmentId: "a1" },
    ],
    ["a required one missing", { name: "grading", params: { title: "Unit 1" } }, null],
    [
      "a value of the wrong kind",
      { name: "grading", params: { assignmentId: "a1", page: "2" } },
      null,
    ],
    ["another route", { name: "ledger", params: { assignmentId: "a1" } }, null],
    [
      "undeclared ones dropped",
      { name: "grading", params: { assignmentId: "a1", extra: true } },
      { assignmentId: "a1" },
    ],
  ])("%s", (_name, route, expected) => {
    expect(paramsOf(grading, route)).toEqual(expected);
  });
});
