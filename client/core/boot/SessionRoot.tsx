import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import type { ReactNode } from "react";
import { WithOfflineBanner } from "../frame/OfflineBanner";
import { SessionErrorPanel } from "../gates/SessionErrorPanel";
import { WelcomeScreen } from "../signin/WelcomeScreen";
import { ErrorBoundary } from "../ui/ErrorBoundary";
import { lazyView } from "../ui/lazyView";
import type { AppDeps } from "./appDeps";
import type { LocaleLayerValue } from "./LocaleLayer";
import { SessionController } from "./sessionController";
import type { SessionDeps, SessionView } from "./sessionTypes";
import { SignOutPromptView } from "./SignOutPromptView";
import { useAppParts } from "./appParts";
import { useOfflineRetry } from "./offlineRetry";
import { StartupErrorPanel } from "./StartupErrorPanel";
import { StartupLoader } from "./StartupLoader";

// What comes after the welcome is fetched once the welcome is up (or, signed in, when needed), so
// the start-up script carries only what the first screen needs.
const loader = <StartupLoader />;
const AppFrame = lazyView(() => import("../frame/AppFrame").then((m) => m.AppFrame), loader);
const MembershipChoice = lazyView(
  () => import("../frame/MembershipChoice").then((m) => m.MembershipChoice),
  loader,
);
const ActivationScreen = lazyView(
  () => import("../gates/ActivationScreen").then((m) => m.ActivationScreen),
  loader,
);
const GateScreen = lazyView(() => import("../gates/GateScreen").then((m) => m.GateScreen), loader);
const UpdateScreen = lazyView(
  () => import("../gates/UpdateScreen").then((m) => m.UpdateScreen),
  loader,
);

/** The frame and the school choice, fetched ahead of the sign-in that needs them. */
export function preloadSignedInViews() {
  AppFrame.preload();
  MembershipChoice.preload();
}

function whenIdle(run: () => void): () => void {
  const timer = setTimeout(run, 0);
  return () => clearTimeout(timer);
}

export interface SessionRootProps {
  deps: AppDeps;
  layer: LocaleLayerValue;
  /** Tests replace parts of the machine (bounds, procedures); the screens stay the real ones. */
  options?: Omit<SessionDeps, "deps" | "locale">;
}

function scrollToTop() {
  try {
    window.scrollTo(0, 0);
  } catch {
    // Environments without layout have nothing to scroll.
  }
}

export function SessionRoot({ deps, layer, options }: SessionRootProps) {
  const parts = useAppParts();
  const [controller] = useState(() => {
    const offlineStart = parts.offlineStart;
    return new SessionController({
      device: parts.device,
      offlineStart: offlineStart && ((signedIn) => offlineStart(deps, signedIn)),
      ...options,
      deps,
      locale: layer,
    });
  });
  const view: SessionView = useSyncExternalStore(
    controller.subscribe,
    controller.getView,
    controller.getView,
  );

  useEffect(() => {
    controller.start();
    return () => controller.dispose();
  }, [controller]);

  useEffect(scrollToTop, [view.route]);

  // The frame is what a signed-in member sees next: on the welcome it is fetched once the
  // welcome is up; against the service it comes while the start-up checks wait for answers.
  const { kind } = view.state;
  useEffect(() => {
    if (kind === "signed_out" || (kind === "boot" && !deps.demo)) {
      return whenIdle(preloadSignedInViews);
    }
  }, [kind, deps.demo]);

  const runChecks = useCallback(() => void controller.runChecks(), [controller]);
  useOfflineRetry(view.state, deps.connectivity, runChecks);
  const requestSignOut = useCallback(() => void controller.requestSignOut(), [controller]);
  const endSession = useCallback(
    () => void controller.signOut({ keepPublic: false, reason: "session_ended" }),
    [controller],
  );

  const { state } = view;
  let screen: ReactNode;
  // The frame and the school choice bring their own main landmark.
  let ownMain = false;
  switch (state.kind) {
    case "boot":
      screen = <StartupLoader />;
      break;
    case "update":
      screen = (
        <UpdateScreen
          key={view.epoch}
          minimum={state.minimum}
          deps={deps}
          readPointer={parts.device.openAttempt}
          onSignOut={requestSignOut}
          onSessionEnded={endSession}
          FinishView={parts.FinishView}
        />
      );
      break;
    case "signed_out":
      screen = <WelcomeScreen deps={deps} onSignedIn={runChecks} onChooseLocale={layer.choose} />;
      break;
    case "error":
      screen = (
        <SessionErrorPanel
          code={state.code}
          retrying={state.code === null}
          onRetry={runChecks}
          onSignOut={requestSignOut}
        />
      );
      break;
    case "gate":
      screen = (
        <GateScreen
          kind={state.gate}
          openWeb={(path) => deps.shell.openWeb(path)}
          onRetry={runChecks}
          onSignOut={requestSignOut}
        />
      );
      break;
    case "activate":
      screen = (
        <ActivationScreen
          key={view.epoch}
          account={state.account}
          deps={deps}
          onChooseLocale={layer.choose}
          onDone={runChecks}
          onSignOut={requestSignOut}
        />
      );
      break;
    case "choose":
      ownMain = true;
      screen = (
        <MembershipChoice
          memberships={state.memberships}
          demo={deps.demo}
          onChoose={(membershipId) => void controller.runChecks({ select: membershipId })}
          onSignOut={requestSignOut}
          onChooseLocale={layer.choose}
        />
      );
      break;
    case "offline":
      screen = <state.sitting.Screen key={state.sitting.key} />;
      break;
    case "ready":
      ownMain = true;
      screen = (
        <AppFrame
          deps={deps}
          member={state.member}
          canSwitch={state.usable > 1}
          route={view.route}
          onNavigate={(route) => controller.navigate(route)}
          onChooseLocale={layer.choose}
          onSwitchSchool={() => void controller.runChecks({ forceChoice: true })}
          onSignOut={requestSignOut}
          routes={parts.routes}
        />
      );
      break;
  }

  // The checks that run behind an offline sitting renew the state; the sitting stays mounted.
  const resetKeys = state.kind === "offline" ? [state.sitting] : [view.state, view.epoch];
  // A failure outside any routed screen (the frame, a gate, the welcome) shows the start-up error;
  // the sign-out prompt stays outside it, so "Sign out" can still ask about unsent answers.
  const content = (
    <WithOfflineBanner connectivity={deps.connectivity} writeHealth={deps.store.writeHealth}>
      <ErrorBoundary
        resetKeys={resetKeys}
        fallback={(retry) => (
          <StartupErrorPanel
            onRetry={() => {
              retry();
              runChecks();
            }}
            onSignOut={requestSignOut}
          />
        )}
      >
        {screen}
      </ErrorBoundary>
      {view.prompt && (
        <SignOutPromptView
          prompt={view.prompt}
          onConfirm={() => void controller.confirmSignOut()}
          onCancel={() => controller.cancelSignOut()}
        />
      )}
    </WithOfflineBanner>
  );
  // The frame fills the window exactly: the offline banner takes its own row above it instead
  // of pushing the frame's foot (account menu, Help, the player's Submit) off the screen.
  return ownMain ? (
    <div className={state.kind === "ready" ? "vx-app vx-app--fill" : "vx-app"}>{content}</div>
  ) : (
    <main className="vx-app">{content}</main>
  );
}
