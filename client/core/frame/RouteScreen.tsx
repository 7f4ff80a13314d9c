import type { ComponentType } from "react";
import type { MessageKey } from "../i18n/catalog";
import { useI18n } from "../i18n/I18nProvider";
import { ErrorBoundary, ScreenFailure } from "../ui/ErrorBoundary";
import type { Member } from "./member";
import { descriptorOf, mayOpen, parentRoute, routeLabelKey } from "./registry";
import type { RouteDescriptor, ScreenProps, ScreenPropsOf } from "./registry";
import { HOME } from "./routes";
import type { Navigate, Route, RouteName } from "./routes";

export type { ScreenProps, ScreenPropsOf } from "./registry";

/** A role's screens by route name, as a role's module of screens hands them over. */
export type ScreenTable = { readonly [N in RouteName]?: ComponentType<ScreenPropsOf<N>> };

/**
 * The screen of a route by its name as the frame holds it. The frame opens only routes whose
 * parameters their descriptor accepts, so the screen is handed the route its props name.
 */
export function screenOf(table: ScreenTable, name: string): ComponentType<ScreenProps> | undefined {
  return table[name as RouteName] as ComponentType<ScreenProps> | undefined;
}

/** Names the destination of a route whose screen is not part of this version. */
export function RoutePlaceholder({ route, labelKey }: { route: Route; labelKey: MessageKey }) {
  const { t } = useI18n();
  const name = t(labelKey);
  return (
    <section
      className="vx-page vx-route-placeholder"
      data-testid="route-placeholder"
      data-route={route.name}
    >
      <h1 className="vx-route-placeholder__title">{name}</h1>
      <p className="vx-muted">{t("desktop.frame.placeholder", { screen: name })}</p>
    </section>
  );
}

function AuthoringDenied({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  return (
    <div className="vx-page">
      <div
        className="vx-notice vx-notice--warning"
        role="note"
        data-testid="teacher-authoring-denied"
      >
        <p>{t("desktop.common.noAccess")}</p>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="teacher-authoring-home"
          onClick={() => navigate(HOME)}
        >
          {t("desktop.nav.home")}
        </button>
      </div>
    </div>
  );
}

export interface RouteScreenProps {
  member: Member;
  route: Route;
  navigate: Navigate;
  /** The member's role's destinations. */
  routes: readonly RouteDescriptor[];
}

/**
 * The route's screen. A screen that fails shows the danger banner with "Try again" in its place;
 * the frame around it stays, and going to another route leaves the failure behind.
 */
export function RouteScreen(props: RouteScreenProps) {
  return (
    <ErrorBoundary
      resetKeys={[props.route]}
      fallback={(retry) => <ScreenFailure onRetry={retry} />}
    >
      <ScreenOfRoute {...props} />
    </ErrorBoundary>
  );
}

function ScreenOfRoute({ member, route, navigate, routes }: RouteScreenProps) {
  const descriptor = descriptorOf(routes, route.name);
  if (descriptor && !mayOpen(member, descriptor)) return <AuthoringDenied navigate={navigate} />;
  const Screen = descriptor?.screen;
  if (Screen) {
    const parent = descriptor.parent ? parentRoute(routes, route) : undefined;
    return <Screen route={route} navigate={navigate} parent={parent} />;
  }
  return <RoutePlaceholder route={route} labelKey={routeLabelKey(routes, route.name)} />;
}
