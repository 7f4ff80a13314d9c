import { fail, ok, type Result } from "../../core/result";
import type { AcademicYear } from "../../core/service/catalogue/records";
import type {
  RolloverCommit,
  RolloverPlan,
  RolloverPreview,
  RolloverResult,
} from "../../core/service/catalogue/workspace";
import { canCommit, RolloverController, rolloverDefaults } from "./rollover";

const year = (id: string, startsOn: string, status: AcademicYear["status"]): AcademicYear => ({
  id,
  label: id,
  startsOn,
  endsOn: `${startsOn.slice(0, 4)}-12-31`,
  status,
});

const Y25 = year("y25", "2025-06-15", "closed");
const Y26 = year("y26", "2026-06-15", "current");
const Y27 = year("y27", "2027-06-14", "planned");
const Y28 = year("y28", "2028-06-12", "planned");

describe("rollover defaults", () => {
  it.each([
    ["the current year into the earliest later planned year", [Y28, Y25, Y27, Y26], "y26", "y27"],
    ["the first year when none is current", [Y25, Y27], "y25", "y27"],
    [
      "a later year of any kind when none is planned",
      [Y25, { ...Y26, status: "closed" as const }],
      "y25",
      "y26",
    ],
    ["the same year when nothing comes after", [Y26], "y26", "y26"],
  ])("rolls %s", (_case, years, from, to) => {
    expect(rolloverDefaults(years)).toEqual({ fromYearId: from, toYearId: to });
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const PREVIEW: RolloverPreview = { planHash: "h1", rows: [], conflicts: [] };

function fixture() {
  let keys = 0;
  const previews: {
    plan: RolloverPlan;
    answer: ReturnType<typeof deferred<Result<RolloverPreview>>>;
  }[] = [];
  const commits: {
    request: RolloverCommit;
    answer: ReturnType<typeof deferred<Result<RolloverResult>>>;
  }[] = [];
  const controller = new RolloverController(
    {
      preview: (plan) => {
        const answer = deferred<Result<RolloverPreview>>();
        previews.push({ plan, answer });
        return answer.promise;
      },
      commit: (request) => {
        const answer = deferred<Result<RolloverResult>>();
        commits.push({ request, answer });
        return answer.promise;
      },
      newKey: () => `key-${(keys += 1)}`,
    },
    [Y25, Y26, Y27],
  );
  // Runs an action whose answer the test gives, and waits until it is applied.
  const answered = async (run: Promise<void>, give: () => void) => {
    give();
    await run;
  };
  return { controller, previews, commits, answered };
}

async function previewedFixture() {
  const f = fixture();
  f.controller.setMapping("cls_11a", "cls_2027_12a");
  const run = f.controller.preview();
  await f.answered(run, () => f.previews[0]!.answer.resolve(ok(PREVIEW)));
  return f;
}

describe("rollover commit discipline", () => {
  it("sends the same plan, hash and key again after a transport failure", async () => {
    const f = await previewedFixture();
    await f.answered(f.controller.commit(), () => f.commits[0]!.answer.resolve(fail(null, null)));
    expect(f.controller.get().locked).toBe(true);
    await f.answered(f.controller.commit(), () =>
      f.commits[1]!.answer.resolve(fail("INTERNAL_ERROR", 503)),
    );
    f.controller.commit();
    expect(f.commits.map((c) => c.request)).toEqual(Array(3).fill(f.commits[0]!.request));
    expect(f.commits[0]!.request).toMatchObject({ operationKey: "key-2", planHash: "h1" });
  });

  it("refuses changes while the outcome is unknown, then takes a new key for a changed plan", async () => {
    const f = await previewedFixture();
    await f.answered(f.controller.commit(), () => f.commits[0]!.answer.resolve(fail(null, null)));
    expect(f.controller.setMapping("cls_11a", null)).toBe(false);
    expect(f.controller.setTo("y25")).toBe(false);
    expect(f.controller.canPreview()).toBe(false);

    // A check finding the school as it was before the commit shows nothing was committed.
    await f.answered(f.controller.check(), () => f.previews[1]!.answer.resolve(ok(PREVIEW)));
    expect(f.controller.get().locked).toBe(false);
    expect(f.controller.setMapping("cls_11a", null)).toBe(true);
    const view = f.controller.get();
    expect([view.operationKey, view.preview, canCommit(view)]).toEqual(["key-3", null, false]);
  });

  it("stays locked when a check finds the school changed since the commit", async () => {
    const f = await previewedFixture();
    await f.answered(f.controller.commit(), () => f.commits[0]!.answer.resolve(fail(null, null)));
    await f.answered(f.controller.check(), () =>
      f.previews[1]!.answer.resolve(ok({ ...PREVIEW, planHash: "h2" })),
    );
    expect([f.controller.get().locked, f.controller.get().changedSinceCommit]).toEqual([
      true,
      true,
    ]);
    await f.answered(f.controller.commit(), () =>
      f.commits[1]!.answer.resolve(ok({ enrolled: 4 } as RolloverResult)),
    );
    expect(f.commits[1]!.request.operationKey).toBe("key-2");
    expect(f.controller.get().committed?.enrolled).toBe(4);
  });

  it("ignores a preview answer that arrives after the mapping changed", async () => {
    const f = fixture();
    f.controller.setMapping("cls_11a", "cls_2027_12a");
    const late = f.controller.preview();
    f.controller.setMapping("cls_11b", "cls_2027_12a");
    const fresh = f.controller.preview();
    await f.answered(fresh, () =>
      f.previews[1]!.answer.resolve(ok({ ...PREVIEW, planHash: "h2" })),
    );
    await f.answered(late, () => f.previews[0]!.answer.resolve(ok(PREVIEW)));
    expect(f.controller.get().preview?.value.planHash).toBe("h2");
    expect(f.previews[1]!.plan.mappings).toHaveLength(2);
  });

  it("drops a preview the school moved past, and keeps the key for any other refusal", async () => {
    const f = await previewedFixture();
    await f.answered(f.controller.commit(), () =>
      f.commits[0]!.answer.resolve(fail("YEAR_HAS_OPEN_WORK", 409)),
    );
    expect([f.controller.get().operationKey, canCommit(f.controller.get())]).toEqual([
      "key-2",
      true,
    ]);
    await f.answered(f.controller.commit(), () =>
      f.commits[1]!.answer.resolve(fail("REVISION_CONFLICT", 409)),
    );
    const view = f.controller.get();
    expect([view.operationKey, view.preview, view.error?.code]).toEqual([
      "key-3",
      null,
      "REVISION_CONFLICT",
    ]);
  });

  it("offers a preview only from an earlier year into a later one", () => {
    const { controller } = fixture();
    expect(controller.canPreview()).toBe(true);
    controller.setTo("y26");
    expect(controller.canPreview()).toBe(false);
    controller.setTo("y25");
    expect(controller.canPreview()).toBe(false);
  });
});
