import { webcrypto } from "node:crypto";
import { createIdentityClient } from "../../client/core/identity";
import { createSealedBoxFactory } from "../../client/core/signin/sealedBox";
import { sealTicket } from "../../client/core/signin/testing/sealTicket";
import { createDemoStore } from "../../client/core/store";

// The sign-in's own costs on this machine: a fresh key pair per sign-in, opening the sealed
// ticket, and a service call's token lookup from the cache against a refresh through a relay
// that answers at once (so the figure is the client's share, not the network's).

const rounds = Number(process.env.VX_BENCH_ROUNDS ?? 200);
const subtle = webcrypto.subtle as SubtleCrypto;

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return (
    sorted[
      Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))
    ] ?? 0
  );
}

async function timed(
  count: number,
  task: () => Promise<unknown>,
): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < count; i += 1) {
    const started = performance.now();
    await task();
    samples.push(performance.now() - started);
  }
  return samples;
}

function line(name: string, samples: number[]) {
  const fmt = (v: number) => (v * 1000).toFixed(1);
  console.log(
    `${name.padEnd(28)} median ${fmt(percentile(samples, 50))} µs  p95 ${fmt(percentile(samples, 95))} µs`,
  );
}

function jwt(exp: number): string {
  const part = (value: unknown) =>
    Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${part({ alg: "RS256" })}.${part({ exp })}.sig`;
}

it("sign-in figures", async () => {
  const boxes = createSealedBoxFactory(subtle);
  line("create box (key pair)", await timed(rounds, () => boxes.create()));

  const box = await boxes.create();
  const sealed = await sealTicket(box.publicKey, "ticket_".padEnd(200, "x"), {
    subtle,
  });
  line("open sealed ticket", await timed(rounds, () => box.open(sealed)));

  const store = createDemoStore();
  await store.set(
    "vx.desktop.clerkClient",
    JSON.stringify({ client: "c", sessionId: "s" }),
  );
  // A token that expires in an hour stays cached; one without an expiry is refreshed every time.
  const identityWith = (token: string) =>
    createIdentityClient({
      frontendApi: "https://clerk.bench.invalid",
      fetch: async () =>
        new Response(JSON.stringify({ jwt: token }), { status: 200 }),
      store,
      now: () => Date.now(),
    });
  const caching = identityWith(jwt(Math.floor(Date.now() / 1000) + 3600));
  await caching.tokens.getToken();
  const cached = await timed(rounds * 10, () => caching.tokens.getToken());
  const refreshing = identityWith("no-expiry");
  const refreshed = await timed(rounds, () => refreshing.tokens.getToken());
  line("token from cache", cached);
  line("token refresh (instant relay)", refreshed);
  console.log(
    `a cached token costs ${(percentile(cached, 50) / percentile(refreshed, 50)).toFixed(3)} of a refresh`,
  );
});
