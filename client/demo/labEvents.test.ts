import { createDemoLabEvents } from "./labEvents";

const path = "https://svc.test/api/v1/schools/sch_1/attempts/att_1/lab-events";
const event = (n: number) => ({
  clientEventId: `lab_${String(n).padStart(32, "0")}`,
  kind: "left_fullscreen",
  occurredAt: "2026-06-01T09:00:00.000Z",
});

function post(body: unknown, token: string | null = "jwt"): [string, RequestInit] {
  return [
    path,
    {
      method: "POST",
      headers: token === null ? {} : { Authorization: `Bearer ${token}` },
      body: typeof body === "string" ? body : JSON.stringify(body),
    },
  ];
}

describe("demo lab events", () => {
  it("keeps each event once by its id and says how many it ignored", async () => {
    const lab = createDemoLabEvents();
    const first = await lab.fetch(...post({ events: [event(1), event(2)] }));
    expect(await first.json()).toEqual({ accepted: 2, ignored: 0 });
    const again = await lab.fetch(...post({ events: [event(2), event(3)] }));
    expect(await again.json()).toEqual({ accepted: 1, ignored: 1 });
    expect(lab.received()).toEqual(
      [1, 2, 3].map((n) => ({ schoolId: "sch_1", attemptId: "att_1", ...event(n) })),
    );
  });

  it.each([
    ["no token", post({ events: [event(1)] }, null), 401, "UNAUTHENTICATED"],
    ["a body that is not JSON", post("{"), 400, "JSON_MALFORMED"],
    [
      "an id without the prefix",
      post({ events: [{ ...event(1), clientEventId: "1".repeat(32) }] }),
      400,
      "VALIDATION_FAILED",
    ],
    [
      "an unknown kind",
      post({ events: [{ ...event(1), kind: "screenshot" }] }),
      400,
      "VALIDATION_FAILED",
    ],
    ["no events list", post({}), 400, "VALIDATION_FAILED"],
  ])("refuses %s and stores nothing", async (_name, [url, init], status, code) => {
    const lab = createDemoLabEvents();
    const reply = await lab.fetch(url, init);
    expect(reply.status).toBe(status);
    expect(await reply.json()).toMatchObject({ error: { code } });
    expect(lab.received()).toEqual([]);
  });

  it("leaves other paths to other handlers and fails on request as the tests ask", async () => {
    const lab = createDemoLabEvents({
      authorize: (_token, _school, attemptId) =>
        attemptId === "att_1" ? "ok" : { status: 404, code: "NOT_FOUND" },
    });
    expect(lab.handle(new Request("https://svc.test/api/v1/me"))).toBeNull();
    lab.failNext("network");
    lab.failNext({ status: 503, code: "SERVICE_UNAVAILABLE" });
    await expect(lab.fetch(...post({ events: [event(1)] }))).rejects.toThrow("Failed to fetch");
    expect((await lab.fetch(...post({ events: [event(1)] }))).status).toBe(503);
    expect((await lab.fetch(...post({ events: [event(1)] }))).status).toBe(200);
    const other = await lab.fetch(path.replace("att_1", "att_9"), post({ events: [event(2)] })[1]);
    expect(other.status).toBe(404);
    expect(lab.requests()).toBe(4);
  });
});
