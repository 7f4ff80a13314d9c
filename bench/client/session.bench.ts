import {
  createDemoContainer,
  type CompositionEnvironment,
} from "../../client/core/boot/compositionRoot";
import {
  SessionController,
  type SessionView,
} from "../../client/core/boot/sessionController";
import {
  createMemoryWindow,
  noDeepLinks,
} from "../../client/core/boot/windows";
import { createLocaleController } from "../../client/core/i18n/localeController";
import { provideDemo } from "../../client/core/boot/demoModule";

provideDemo(() => import("../../client/demo"));

// Run: npx --prefix client vitest run --config bench/client/vitest.config.ts bench/client/session.bench.ts
// The client's share of the session checks over the demo workspace: from start to the frame's
// ready state, and the user's sign-out back to the welcome screen. The baseline is one account
// read through the same service layer, so the ratio says how much the checks add around it.

const rounds = Number(process.env.VX_BENCH_ROUNDS ?? 200);

const environment: CompositionEnvironment = {
  insideHost: () => false,
  binding: () => {
    throw new Error("no host in the benchmark");
  },
  hostWindow: createMemoryWindow,
  hostDeepLinks: () => noDeepLinks,
  connectivity: () => ({
    isOnline: () => true,
    subscribe: () => () => undefined,
  }),
  now: () => Date.now(),
};

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return (
    sorted[
      Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))
    ] ?? 0
  );
}

function line(name: string, samples: number[], baseline?: number) {
  const median = percentile(samples, 50);
  const ratio = baseline
    ? `  (${(median / baseline).toFixed(1)}× one account read)`
    : "";
  console.log(
    `${name.padEnd(30)} median ${median.toFixed(2)} ms  p95 ${percentile(samples, 95).toFixed(2)} ms${ratio}`,
  );
}

function until(
  controller: SessionController,
  kind: SessionView["state"]["kind"],
): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      if (controller.getView().state.kind !== kind) return;
      stop();
      resolve();
    };
    const stop = controller.subscribe(check);
    check();
  });
}

it("session root figures", async () => {
  const reads: number[] = [];
  const checks: number[] = [];
  const signOuts: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const deps = await createDemoContainer(environment, {
      platform: "linux",
      version: "1.0.0",
    });
    await deps.choosePersona?.("student");

    const readStarted = performance.now();
    await deps.api.session.me();
    reads.push(performance.now() - readStarted);

    const controller = createLocaleController({
      store: deps.store,
      saveAccountLocale: (locale) => deps.api.session.setLocale(locale),
      publish: () => undefined,
    });
    controller.activate();
    const session = new SessionController({
      deps,
      locale: {
        controller,
        prepareCleanup: () => controller.prepareCleanup(),
        resetDevice: (keep, locale) =>
          controller.reset(keep && locale ? locale : "en"),
      },
    });
    const started = performance.now();
    session.start();
    await until(session, "ready");
    checks.push(performance.now() - started);

    const signOutStarted = performance.now();
    await session.requestSignOut();
    await until(session, "signed_out");
    signOuts.push(performance.now() - signOutStarted);
    session.dispose();
    controller.deactivate();
  }
  const baseline = percentile(reads, 50);
  line("account read (baseline)", reads);
  line("checks: start to ready", checks, baseline);
  line("user sign-out to welcome", signOuts, baseline);
});
