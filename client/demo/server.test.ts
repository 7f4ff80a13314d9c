// @vitest-environment node
import { startDemoServer, type DemoServer } from "./server";

describe("demo server on loopback", () => {
  let server: DemoServer;
  beforeEach(async () => {
    server = await startDemoServer({ persona: "student", tokens: { "jwt-of-teacher": "teacher" } });
  });
  afterEach(() => server.close());

  it("binds 127.0.0.1 on a port of its own", () => {
    expect(server.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect(server.port).toBeGreaterThan(0);
  });

  it("answers as the service over HTTP, with and without a token", async () => {
    const compat = await fetch(
      `${server.url}/api/v1/client-compatibility?platform=linux&version=1.0.0`,
    );
    expect(compat.status).toBe(200);
    expect(await compat.json()).toEqual({ minimum: "1.0.0", supported: true });

    const me = await fetch(`${server.url}/api/v1/me`, {
      headers: { Authorization: "Bearer demo" },
    });
    expect(await me.json()).toMatchObject({ appUserId: "usr_stu_1" });

    const other = await fetch(`${server.url}/api/v1/me`, {
      headers: { Authorization: "Bearer jwt-of-teacher" },
    });
    expect(await other.json()).toMatchObject({ appUserId: "usr_tch_1" });

    const anonymous = await fetch(`${server.url}/api/v1/me`);
    expect(anonymous.status).toBe(401);
    expect(await anonymous.json()).toMatchObject({ error: { code: "UNAUTHENTICATED" } });
  });

  it("carries request bodies and empty answers", async () => {
    const headers = { Authorization: "Bearer demo", "Content-Type": "application/json" };
    const put = await fetch(`${server.url}/api/v1/account/locale`, {
      method: "PUT",
      headers,
      body: JSON.stringify({ locale: "mr" }),
    });
    expect(put.status).toBe(204);
    expect(await put.text()).toBe("");
    expect(server.world.accountOfPersona("student").preferredLocale).toBe("mr");
  });

  it("refuses an oversized body without reading it all", async () => {
    const res = await fetch(`${server.url}/api/v1/account/locale`, {
      method: "PUT",
      headers: { Authorization: "Bearer demo" },
      body: "x".repeat((1 << 20) + 1),
    });
    expect(res.status).toBe(413);
  });

  it("signs nobody in once the persona is cleared", async () => {
    server.setPersona(null);
    const res = await fetch(`${server.url}/api/v1/me`, {
      headers: { Authorization: "Bearer demo" },
    });
    expect(res.status).toBe(401);
  });
});
