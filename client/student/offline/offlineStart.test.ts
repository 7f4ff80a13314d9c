import { parseTime } from "../../core/i18n/dates";
import { writeActiveAttempt } from "../attempt/records";
import { makeWorld, startClassTest } from "../attempt/testing/harness";
import { findSitting } from "./offlineStart";
import { removePaper } from "./paperCopy";

const minute = 60000;

// A class test opened with the service reachable, its paper kept, then the computer restarted:
// `later` is the computer's clock at the restart, measured from the clock at the opening.
async function restartedAfter(options: {
  later: number;
  signedIn?: string;
  pointerMember?: string;
  keepPaper?: boolean;
}) {
  const world = makeWorld();
  let clock = Date.now();
  const session = await startClassTest(world, {
    now: () => clock,
    paperOwner: async () => "sess_1",
  });
  await session.persist();
  await writeActiveAttempt(
    world.store,
    "sch_demo",
    session.attemptId,
    options.pointerMember ?? "mem_stu_1",
  );
  if (options.keepPaper === false) await removePaper(world.store, session.attemptId);
  const floor = session.serverNow();
  const expiresAt = parseTime(session.view.attempt.expiresAt!)!;
  session.dispose();
  clock += options.later;
  const found = await findSitting(
    { store: world.store, now: () => clock },
    options.signedIn ?? "sess_1",
  );
  return { found, floor, expiresAt, session };
}

describe("which test a start without the service goes on with", () => {
  it.each([
    { case: "its own paper, in time", setup: { later: 5 * minute }, opens: true },
    { case: "no paper kept", setup: { later: 5 * minute, keepPaper: false }, opens: false },
    {
      case: "another sign-in's paper",
      setup: { later: 5 * minute, signedIn: "sess_2" },
      opens: false,
    },
    {
      case: "a pointer of another member",
      setup: { later: 5 * minute, pointerMember: "mem_stu_2" },
      opens: false,
    },
    { case: "the deadline passed", setup: { later: 61 * minute }, opens: false },
  ])("$case: opens $opens", async ({ setup, opens }) => {
    const { found } = await restartedAfter(setup);
    expect(found !== null).toBe(opens);
  });

  it("counts down from the service's last reading carried forward, answers included", async () => {
    const { found, floor, session } = await restartedAfter({ later: 10 * minute });
    expect(parseTime(found!.view.serverTime)).toBe(floor + 10 * minute);
    expect(found!.view.attempt.items).toEqual(session.view.attempt.items);
    expect(found!.view.writerGranted).toBe(false);
    expect(found).toMatchObject({ schoolId: "sch_demo", membershipId: "mem_stu_1" });
  });

  it("gives no time back for a computer clock set back", async () => {
    const { found, floor } = await restartedAfter({ later: -45 * minute });
    expect(parseTime(found!.view.serverTime)).toBe(floor);
  });
});
