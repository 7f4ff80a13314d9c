import { defineRoute, paramsOf, parentRoute, resolveRoute, routeTo } from "./registry";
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

describe("where a route opens and where its back button leads", () => {
  const routes = [
    defineRoute({ name: "home", labelKey: "desktop.nav.home" }),
    defineRoute({ name: "tests", labelKey: "desktop.teacher.nav.tests" }),
    grading,
    defineRoute({
      name: "gradeAttempt",
      labelKey: "desktop.frame.route.gradeAttempt",
      parent: "grading",
      params: { assignmentId: "string", membershipId: "string", title: "string?" },
    }),
    defineRoute({
      name: "ledger",
      labelKey: "desktop.frame.route.ledger",
      parent: "tests",
      params: { assignmentId: "string" },
    }),
    defineRoute({ name: "orphan", labelKey: "desktop.nav.home", parent: "gone" }),
  ];

  it.each<[string, Route, Route]>([
    [
      "a known route",
      { name: "ledger", params: { assignmentId: "a1" } },
      { name: "ledger", params: { assignmentId: "a1" } },
    ],
    ["an unknown name", { name: "ledgr", params: { assignmentId: "a1" } }, { name: "home" }],
    ["a required parameter missing", { name: "ledger" }, { name: "home" }],
    [
      "a parameter of the wrong kind",
      { name: "ledger", params: { assignmentId: 7 } },
      { name: "home" },
    ],
  ])("opens %s as the role has it", (_name, route, expected) => {
    expect(resolveRoute(routes, route)).toEqual(expected);
  });

  it.each<[string, Route, Route]>([
    [
      "the parent, given the parameters it declares",
      { name: "gradeAttempt", params: { assignmentId: "a1", membershipId: "m1", title: "Unit 1" } },
      { name: "grading", params: { assignmentId: "a1", title: "Unit 1" } },
    ],
    [
      "a parent without parameters",
      { name: "ledger", params: { assignmentId: "a1" } },
      { name: "tests" },
    ],
    ["home for a route without a parent", { name: "tests" }, { name: "home" }],
    ["home for a parent the role lacks", { name: "orphan" }, { name: "home" }],
  ])("back leads to %s", (_name, route, expected) => {
    expect(parentRoute(routes, route)).toEqual(expected);
  });
});
