#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GEOLOCATION_CONTROL_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GEOLOCATION_CONTROL_H_

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace content {

// The engine's location service, as the embedder steers it. Process-wide;
// lives on the UI thread.
class GeolocationControl {
 public:
  static GeolocationControl* GetInstance();

  GeolocationControl(const GeolocationControl&) = delete;
  GeolocationControl& operator=(const GeolocationControl&) = delete;

  // The user agreed to location services; this build only counts it.
  void UserDidOptIntoLocationServices() { ++opt_in_count_; }
  int opt_in_count() const { return opt_in_count_; }

 private:
  friend class base::NoDestructor<GeolocationControl>;

  GeolocationControl() = default;

  int opt_in_count_ = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GEOLOCATION_CONTROL_H_
